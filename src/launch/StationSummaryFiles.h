// src/launch/StationSummaryFiles.h
//
// The summary of a station run as files in the root folder: <stem>.csv (one header line,
// one line per unit, fields quoted where they need it) and <stem>.html (a table; every text
// escaped as the programming report's are), the stem unique to this station
// (launch/StationSummaryName.h). Both have the same columns, one table of them: the port, the
// serial number the unit was given (or none), the outcome and its reason, the operator, the
// COD file, the duration, the program writes, the unit's own report (or none) and its log.
// Texts are ISO 8859-1, as the core's.
#pragma once

#include <string>

#include "core/Platform.h"
#include "launch/Station.h"

namespace velunor {

std::string StationSummaryCsv(const StationSummary& summary);
std::string StationSummaryHtml(const StationSummary& summary, const std::string& utcText);

// Fills summary.htmlPath and summary.csvPath (and writeProblem when a file cannot be written).
void WriteStationSummary(StationSummary& summary, const std::string& rootFolder,
                         const UtcTime& time);

// The duration as the summary shows it: "71.3 s".
std::string DurationText(std::uint32_t ms);

}  // namespace velunor
