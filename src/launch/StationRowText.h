// src/launch/StationRowText.h
//
// The texts a desktop station window shows for a unit and for the end of the batch, the same
// in every front end: the columns of a row (state, progress as a percentage, serial, result,
// duration, attempts), the verdict line and the line that says where the summary files are.
#pragma once

#include <array>
#include <string>

#include "core/Language.h"
#include "launch/Station.h"

namespace velunor {

enum StationColumn { kColPort, kColStableName, kColState, kColProgress, kColSerial, kColResult,
                     kColDuration, kColAttempts, kColReport, kStationColumns };

const std::array<const char*, kStationColumns>& StationColumnTitles();

// The state column: the phase, and the unit's own state text while it has one.
std::string StationStateText(const StationUnitView& unit);
int StationProgressPercent(const StationUnitView& unit);   // 0..100
// The cell of a column as text (the progress column as "37 %"). Duration, attempts and
// report are empty until the unit is done.
std::string StationCellText(const StationUnitView& unit, StationColumn column);
// The cell as the operator reads it in `language` (core/Catalog.h): the state in its words;
// the port, the serial number, the outcome word and the report's path as they are.
std::string StationCellShown(const StationUnitView& unit, StationColumn column, Language language);

// The texts below are English, as the records have them; a window shows them through
// ShownText.
// "All 3 units succeeded." ("The unit succeeded." for one) or "2 of 3 units did not succeed: /dev/ttyUSB1, /dev/ttyUSB2."
std::string StationVerdictText(const StationSummary& summary);
// "Summary: <html> and <csv>", or the problem that kept it from being written.
std::string StationFilesText(const StationSummary& summary);

}  // namespace velunor
