// src/launch/StationSummaryName.h
//
// The name of a station's summary files in the root folder: "station-<UTC time>", and where
// a summary of that name is there already (another station on the same root folder ended in
// the same second), "station-<UTC time>-2", "-3", and so on. The files are created only where
// no file of their name is (platform/AtomicFile.h, WriteNewFileAtomically), so a summary is
// never written over another station's.
#pragma once

#include <string>

#include "core/Platform.h"

namespace velunor {

// "20261230T164501Z", the time in the files' names.
std::string StationFileTime(const UtcTime& time);

// The stem of the k-th name tried (k from 1): "<root>station-20261230T164501Z", then "-2", ...
std::string StationSummaryStem(const std::string& rootFolder, const UtcTime& time, int k);

inline constexpr int kStationSummaryNames = 1000;   // names tried before giving up

}  // namespace velunor
