#include "launch/StationRowText.h"

#include <algorithm>
#include <cstdio>

#include "core/Catalog.h"

namespace velunor {

namespace {

constexpr std::array<const char*, kStationColumns> kColumnTitles = {
    "Port", "Stable name", "State", "Progress", "Serial", "Result", "Duration", "Attempts", "Report"};

const char* PhaseWord(UnitPhase phase) {
  switch (phase) {
    case UnitPhase::Waiting: return "waiting";
    case UnitPhase::Running: return "running";
    case UnitPhase::Asking: return "asking";
    case UnitPhase::Done: return "done";
  }
  return "";
}

std::string Seconds(std::uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u s", ms / 1000, (ms % 1000) / 100);
  return text;
}

}  // namespace

const std::array<const char*, kStationColumns>& StationColumnTitles() { return kColumnTitles; }

std::string StationStateText(const StationUnitView& unit) {
  std::string text = PhaseWord(unit.phase);
  if (!unit.state.empty()) text += ": " + unit.state;
  return text;
}

int StationProgressPercent(const StationUnitView& unit) {
  if (unit.progressMax <= 0) return 0;
  const long long percent = 100LL * std::clamp(unit.progress, 0, unit.progressMax) / unit.progressMax;
  return static_cast<int>(percent);
}

std::string StationCellText(const StationUnitView& unit, StationColumn column) {
  const bool done = unit.phase == UnitPhase::Done;
  switch (column) {
    case kColPort: return unit.port;
    case kColStableName: return unit.stableName;
    case kColState: return StationStateText(unit);
    case kColProgress: return std::to_string(StationProgressPercent(unit)) + " %";
    case kColSerial: return unit.serial;
    case kColResult: return unit.outcome;
    case kColDuration: return done ? Seconds(unit.durationMs) : std::string();
    case kColAttempts: return done ? std::to_string(unit.attempts) : std::string();
    case kColReport: return done ? unit.reportPath : std::string();
    case kStationColumns: break;
  }
  return {};
}

std::string StationCellShown(const StationUnitView& unit, StationColumn column, Language language) {
  const std::string text = StationCellText(unit, column);
  return column == kColState ? ShownText(language, text) : text;
}

std::string StationVerdictText(const StationSummary& summary) {
  const std::size_t total = summary.units.size();
  std::string failed;
  std::size_t failures = 0;
  for (const StationUnitView& unit : summary.units) {
    if (unit.succeeded) continue;
    failed += (failures++ == 0 ? "" : ", ") + unit.port;
  }
  const std::string units = total == 1 ? " unit" : " units";
  if (failures == 0) return total == 1 ? "The unit succeeded." : "All " + std::to_string(total) + units + " succeeded.";
  return std::to_string(failures) + " of " + std::to_string(total) + units + " did not succeed: " + failed + ".";
}

std::string StationFilesText(const StationSummary& summary) {
  if (!summary.writeProblem.empty()) return "Summary not written: " + summary.writeProblem;
  if (summary.htmlPath.empty() && summary.csvPath.empty()) return {};
  return "Summary: " + summary.htmlPath + " and " + summary.csvPath;
}

}  // namespace velunor
