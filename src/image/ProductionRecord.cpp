#include "image/ProductionRecord.h"

#include <string>

#include "core/Session.h"
#include "image/ModelFolders.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "log/Report.h"

namespace velunor {

namespace {

constexpr std::string_view kPendingMark = "pending";
constexpr int kLargestHistoryNumber = 99999;

std::string RecordBase(const SessionState& state) {
  return "KVR_" + std::to_string(state.readings.serialNumber);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<front>.<middle><extension>" from a path that ends in ".COD" or ".htm".
std::string WithMiddle(const std::string& recordPath, std::string_view middle) {
  // The text goes in before the last dot, so the extension stays at the end. The path must contain
  // a dot: without one the second substr would start at npos and throw.
  const std::size_t dot = recordPath.find_last_of('.');
  return recordPath.substr(0, dot) + "." + std::string(middle) + recordPath.substr(dot);
}

bool Digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A path counts as existing when it can be opened for reading.
bool Exists(Session& session, const std::string& path) {
  return session.files.OpenToRead(path) != nullptr;
}

// The number under which the earlier record is kept: the first that neither file uses.
int NextHistoryNumber(Session& session, const std::string& cod, const std::string& report) {
  // Both files of a record share one number, so a number is passed over if either name is taken.
  // With "KVR_2345.1.COD" present but no "KVR_2345.1.htm", the result is 2.
  int number = 1;
  while (number < kLargestHistoryNumber &&
         (Exists(session, HistoryName(cod, number)) || Exists(session, HistoryName(report, number)))) {
    ++number;
  }
  return number;
}

void KeepEarlier(Session& session, const std::string& path, int number) {
  if (!Exists(session, path)) return;
  const std::string kept = HistoryName(path, number);
  const Result renamed = session.files.RenameFile(path, kept);
  if (renamed) {
    LogEvent(session, EV_INFO, "@Earlier record kept as", kept);
  } else {
    LogEvent(session, EV_WARNING, "Keeping earlier record", renamed.reason());
  }
}

// The pending file under the record's name; false with the reason when it stays pending.
bool MakeFinal(Session& session, const std::string& pending, const std::string& record,
               std::string& problem) {
  const Result renamed = session.files.RenameFile(pending, record);
  if (renamed) return true;
  problem = renamed.reason();
  LogEvent(session, EV_WARNING, "Making pending file the record", problem);
  return false;
}

// To be called only when at least one of the two problem texts is set, since the last return takes
// a report problem for granted.
std::string UnsavedText(const SessionState& state) {
  const bool cod = !state.image.codSaveProblem.empty();
  const bool report = !state.report.reportSaveProblem.empty();
  if (cod && report) return "PLC Ready; the modified COD file and the report were not saved";
  if (cod) return "PLC Ready; the modified COD file was not saved";
  return "PLC Ready; the report was not saved";
}

}  // namespace

std::string RecordCodPath(const SessionState& state) {
  return ModelFolderPath(state) + RecordBase(state) + ".COD";
}

std::string RecordReportPath(const SessionState& state) {
  return state.report.reportFolder + RecordBase(state) + ".htm";
}

std::string PendingName(const std::string& recordPath) { return WithMiddle(recordPath, kPendingMark); }

std::string HistoryName(const std::string& recordPath, int number) {
  return WithMiddle(recordPath, std::to_string(number));
}

// For "KVR_2345.pending.COD" the number is "2345" and the rest ".pending.COD"; the middle
// "pending" is accepted and the rest becomes ".COD". The comparison is exact, so other letter
// cases are refused.
bool IsProductionFileName(std::string_view name) {
  if (name == "preview.htm") return true;
  constexpr std::string_view kPrefix = "KVR_";
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  name.remove_prefix(kPrefix.size());
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view number = name.substr(0, dot);
  std::string_view rest = name.substr(dot);
  // One leading minus is allowed because RecordBase writes a negative serial number with its sign,
  // as in "KVR_-1.COD".
  const std::string_view digits = number.substr(number.substr(0, 1) == "-" ? 1 : 0);
  if (!Digits(digits)) return false;
  if (rest != ".COD" && rest != ".htm") {
    // ".pending.COD" or ".<number>.COD"
    const std::size_t second = rest.find('.', 1);
    if (second == std::string_view::npos) return false;
    const std::string_view middle = rest.substr(1, second - 1);
    if (middle != kPendingMark && !Digits(middle)) return false;
    rest = rest.substr(second);
  }
  // Just one middle part is taken off, so "KVR_1.2.3.COD" arrives here as ".3.COD" and is refused.
  return rest == ".COD" || rest == ".htm";
}

void CloseProductionRecord(Session& session, bool plcReady) {
  SessionState& state = session.state;
  if (!state.options.productionMode) return;
  const std::string cod = RecordCodPath(state);
  const std::string report = RecordReportPath(state);

  if (plcReady) {
    const int number = NextHistoryNumber(session, cod, report);
    KeepEarlier(session, cod, number);
    KeepEarlier(session, report, number);
    if (!state.image.pendingCodPath.empty() &&
        MakeFinal(session, state.image.pendingCodPath, cod, state.image.codSaveProblem)) {
      state.image.pendingCodPath.clear();
      state.image.savedCodPath = cod;
    }
  }
  const std::string& codName =
      !state.image.savedCodPath.empty() ? state.image.savedCodPath : state.image.pendingCodPath;
  if (!codName.empty()) LogEvent(session, EV_INFO, std::string("@") + kCodSavedAsKey, codName);

  const std::string serial = std::to_string(state.readings.serialNumber);
  const Result written =
      WriteReport(session, BaseName(PendingName(report)), "Kivora " + serial + " Programming Report");
  if (!written) {
    state.report.reportSaveProblem = written.reason();
    LogEvent(session, EV_WARNING, "Saving report", written.reason());
  } else if (plcReady && MakeFinal(session, state.report.reportPath, report,
                                   state.report.reportSaveProblem)) {
    state.report.reportPath = report;
  }

  if (plcReady && (!state.image.codSaveProblem.empty() || !state.report.reportSaveProblem.empty())) {
    LogEvent(session, EV_INFO, key::kMessage, UnsavedText(state));
  }
}

bool IsPreviewReport(const std::string& reportPath) {
  const auto slash = reportPath.find_last_of("/\\");
  return (slash == std::string::npos ? reportPath : reportPath.substr(slash + 1)) == "preview.htm";
}

void KeepPendingReport(Session& session) {
  SessionState& state = session.state;
  if (!state.options.productionMode || !IsPreviewReport(state.report.reportPath)) return;
  const std::string serial = std::to_string(state.readings.serialNumber);
  const Result written = WriteReport(session, BaseName(PendingName(RecordReportPath(state))),
                                     "Kivora " + serial + " Programming Report");
  if (!written) {
    state.report.reportSaveProblem = written.reason();
    LogEvent(session, EV_WARNING, "Saving report", written.reason());
  }
}

}  // namespace velunor
