// src/launch/StationSummaryFiles.h
//
// The summary of a station run as files in the root folder: station-<UTC time>.csv (one
// header line, one line per unit, fields quoted where they need it) and
// station-<UTC time>.html (a table; every text escaped as the programming report's are).
// Both are written atomically (a temporary file renamed over the target); texts are
// ISO 8859-1, as the core's.
#pragma once

#include <string>

#include "core/Platform.h"
#include "launch/Station.h"

namespace velunor {

std::string StationSummaryCsv(const StationSummary& summary);
std::string StationSummaryHtml(const StationSummary& summary, const std::string& utcText);

// "20261230T164501Z", the time in the files' names.
std::string StationFileTime(const UtcTime& time);

// Fills summary.htmlPath and summary.csvPath (and writeProblem when a file cannot be written).
void WriteStationSummary(StationSummary& summary, const std::string& rootFolder,
                         const UtcTime& time);

// The duration as the summary shows it: "71.3 s".
std::string DurationText(std::uint32_t ms);

}  // namespace velunor
