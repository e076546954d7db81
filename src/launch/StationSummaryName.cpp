#include "launch/StationSummaryName.h"

#include <cstdio>

namespace velunor {

std::string StationFileTime(const UtcTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string StationSummaryStem(const std::string& rootFolder, const UtcTime& time, int k) {
  const std::string stem = rootFolder + "station-" + StationFileTime(time);
  return k <= 1 ? stem : stem + "-" + std::to_string(k);
}

}  // namespace velunor
