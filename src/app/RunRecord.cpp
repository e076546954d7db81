#include "app/RunRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/Interruption.h"
#include "core/Latin1.h"
#include "core/Session.h"
#include "core/Sha256.h"
#include "core/Version.h"
#include "image/CodFile.h"
#include "log/EventLog.h"
#include "update/RunOutcome.h"

namespace velunor {

namespace {

std::string IsoTime(const UtcTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return text;
}

std::string Now(Session& session) {
  return IsoTime(session.platform.utcNow ? session.platform.utcNow() : UtcTime{});
}

const char* Bool(bool value) { return value ? "true" : "false"; }

// The COD file through the store; false when it cannot be read. Its size is looked at
// first: a file larger than any COD file is not read (only its size is recorded).
bool ReadCod(Session& session, const std::string& path, std::vector<std::uint8_t>& bytes,
             long long& size) {
  size = -1;
  if (path.empty()) return false;
  const auto file = session.files.OpenToRead(path);
  if (!file) return false;
  size = file->Size();
  if (size > kMaxCodFileSize) return false;
  std::vector<std::uint8_t> chunk(8192);
  for (;;) {
    int error = 0;
    const long long n = file->Read(chunk, error);
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
}

// The change list's lines (it separates them with CR LF), empty ones left out.
std::string ChangeLines(const std::string& changeList) {
  std::string json = "[";
  std::size_t start = 0;
  while (start < changeList.size()) {
    std::size_t end = changeList.find_first_of("\r\n", start);
    if (end == std::string::npos) end = changeList.size();
    if (end > start) {
      if (json.size() > 1) json += ",";
      json += JsonString(changeList.substr(start, end - start));
    }
    start = end + 1;
  }
  return json + "]";
}

// The production records this run could not save: "cod", "report".
std::string UnsavedRecords(const SessionState& state) {
  std::string json = "[";
  if (!state.image.codSaveProblem.empty()) json += "\"cod\"";
  if (!state.report.reportSaveProblem.empty()) json += std::string(json.size() > 1 ? "," : "") + "\"report\"";
  return json + "]";
}

// What a default update replaced: [{"name":"DM22","instrument":1500,"file":122}, ...],
// "instrument" null where it could not be read.
std::string ReplacedValues(const std::vector<ReplacedValue>& replaced) {
  std::string json = "[";
  for (const ReplacedValue& value : replaced) {
    if (json.size() > 1) json += ",";
    json += "{\"name\":" + JsonString(value.name) + ",\"instrument\":" +
            (value.instrument == -1 ? std::string("null") : std::to_string(value.instrument)) +
            ",\"file\":" + std::to_string(value.file) + "}";
  }
  return json + "]";
}

std::string Field(const char* name, const std::string& jsonValue) {
  return std::string("\"") + name + "\":" + jsonValue;
}

}  // namespace

std::string JsonString(const std::string& latin1) {
  std::string json = "\"";
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"': json += "\\\""; break;
      case '\\': json += "\\\\"; break;
      case '\n': json += "\\n"; break;
      case '\r': json += "\\r"; break;
      case '\t': json += "\\t"; break;
      default:
        if (byte < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          json += escape;
        } else if (byte < 0x80) {
          json += c;
        } else {
          json += Latin1ToUtf8(std::string_view(&c, 1));
        }
    }
  }
  return json + "\"";
}

namespace {

// A path as the platform shows it; one the platform found is UTF-8 (a typed one may be
// ISO 8859-1): valid UTF-8 is kept as it is, not encoded a second time.
std::string JsonPathString(const Session& session, std::string path) {
  std::replace(path.begin(), path.end(), '/', session.platform.shownPathSeparator);
  if (!StrictUtf8ToLatin1(path)) return JsonString(path);
  std::string json;
  for (const char c : path) {
    if (static_cast<unsigned char>(c) < 0x80) {
      const std::string escaped = JsonString(std::string(1, c));
      json += escaped.substr(1, escaped.size() - 2);
    } else {
      json += c;
    }
  }
  return "\"" + json + "\"";
}

std::string PathOrNull(const Session& session, const std::string& path) {
  return path.empty() ? "null" : JsonPathString(session, path);
}

}  // namespace

void BeginRun(Session& session) {
  SessionState& state = session.state;
  state.record.runStartedAt = Now(session);
  state.record.runStartTick = session.clock.WallTickCount();
  state.record.runOutcome.clear();
  state.record.runCause.clear();
  state.record.runRecord.clear();
  state.record.recordedOutcome.clear();
  // What an earlier run in this session wrote is not this run's.
  state.report.reportPath.clear();
  state.report.reportSaveProblem.clear();
  state.image.pendingCodPath.clear();
  state.image.savedCodPath.clear();
  state.image.codSaveProblem.clear();
  state.image.backupPath.clear();
  state.record.readBackAttempts = 0;
  state.record.writeAttempts = 0;
  state.record.plcState.clear();
  state.record.restoreFacts.clear();
  state.record.verifyAfter.clear();
  state.record.transferStage = TransferStage::NotBegun;
}

bool FinishRun(Session& session, const RunEnd& runEnd) {
  SessionState& state = session.state;
  if (state.record.runStartedAt.empty()) BeginRun(session);
  // A run a signal ended says so, whatever road its cut line took afterwards.
  RunEnd end = runEnd;
  if (session.Interrupted()) {
    end.heading = InterruptionText(state, end.kind);
    end.outcome = outcome::kInterrupted;
    LogEvent(session, EV_WARNING, kInterruptedKey, end.heading);
  }
  const std::uint32_t durationMs = session.clock.WallTickCount() - state.record.runStartTick;

  const bool download = std::string_view(end.kind) == kRunDownload;
  const std::string filePath = download ? session.RootFile(kDownloadFileName) : state.image.codFilePath;
  std::vector<std::uint8_t> cod;
  long long codSize = -1;
  const bool codRead = ReadCod(session, filePath, cod, codSize);
  if (codRead) codSize = static_cast<long long>(cod.size());
  std::string imageHash = "null";
  if (end.imageSent && state.image.codByteCount > 0) {
    const std::size_t frame = std::min(static_cast<std::size_t>(state.image.codByteCount) + 5,
                                       state.image.ProgramImage.size());
    imageHash = "\"" + Sha256Hex(std::span(state.image.ProgramImage.data(), frame)) + "\"";
  }

  std::vector<std::string> fields = {
      Field("schemaVersion", std::to_string(kRunRecordSchemaVersion)),
      Field("kind", JsonString(end.kind)),
      Field("start", JsonString(state.record.runStartedAt)),
      Field("end", JsonString(Now(session))),
      Field("durationMs", std::to_string(durationMs)),
      Field("port", JsonString(state.link.portName)),
      Field("version", JsonString(GetVersionString())),
      Field("mode", std::string("{\"production\":") + Bool(state.options.productionMode) +
                        ",\"assignSerial\":" + Bool(state.options.assignSerial) +
                        ",\"overwriteSettings\":" + Bool(state.options.overwriteSettings) +
                        ",\"log\":" + Bool(state.options.logToFile) + "}"),
      Field("operator", JsonString(state.wizard.operatorName)),
      Field("serial", download ? "0" : std::to_string(state.readings.serialNumber)),
      Field("codPath", PathOrNull(session, filePath)),
      Field("codSize", codSize >= 0 ? std::to_string(codSize) : "null"),
      Field("codSha256", codRead ? "\"" + Sha256Hex(cod) + "\"" : "null"),
      Field("imageSha256", imageHash),
      Field("heading", JsonString(end.heading)),
      Field("outcome", JsonString(end.outcome)),
      Field("errors", std::to_string(state.readings.errorCount)),
      Field("warnings", std::to_string(state.readings.warningCount)),
      Field("attempts", "{\"readBack\":" + std::to_string(state.record.readBackAttempts) +
                            ",\"write\":" + std::to_string(state.record.writeAttempts) + "}"),
      Field("plcState", state.record.plcState.empty() ? "null" : JsonString(state.record.plcState)),
      Field("changes", download ? "[]" : ChangeLines(state.image.ChangeList)),
      Field("replaced", download ? "[]" : ReplacedValues(state.image.replaced)),
      Field("report", download ? "null" : PathOrNull(session, state.report.reportPath)),
      Field("savedCod", PathOrNull(session, state.image.savedCodPath)),
      Field("pendingCod", PathOrNull(session, state.image.pendingCodPath)),
      Field("unsaved", UnsavedRecords(state)),
      Field("backup", download ? "null" : PathOrNull(session, state.image.backupPath)),
      Field("restore", state.record.restoreFacts.empty() ? "null" : state.record.restoreFacts),
      Field("verifyAfter", state.record.verifyAfter.empty() ? "null" : JsonString(state.record.verifyAfter)),
  };
  std::string record = "{";
  for (const std::string& field : fields) record += (record.size() > 1 ? "," : "") + field;
  record += "}";
  state.record.runRecord = record;
  state.record.recordedOutcome = end.outcome;
  state.record.runRecordProblem.clear();
  state.record.runStartedAt.clear();
  state.record.restoreFacts.clear();

  const std::string path = session.RootFile(kRunsFileName);
  std::string reason;
  if (EnsureFolderOrSay(session.files, session.platform.rootFolder, reason) &&
      session.files.AppendToFile(path, record + "\n", reason)) {
    return true;
  }
  state.record.runRecordProblem = "Cannot append to " + path + ": " + reason;
  LogEvent(session, EV_WARNING, "Run record", state.record.runRecordProblem);
  return false;
}

void FinishOpenRun(Session& session, const std::string& heading) {
  if (session.state.record.runStartedAt.empty()) return;
  FinishRun(session, {kRunUpdate, heading, outcome::kCancelled, false});
}

}  // namespace velunor
