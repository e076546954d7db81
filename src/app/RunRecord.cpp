#include "app/RunRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/Interruption.h"
#include "core/JsonWriter.h"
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

// Without a platform clock a default UtcTime is formatted. The text is still not empty, which
// matters because an empty start time means that no run is open.
std::string Now(Session& session) {
  return IsoTime(session.platform.utcNow ? session.platform.utcNow() : UtcTime{});
}

// The COD file through the store; false when it cannot be read. Its size is looked at
// first: a file larger than any COD file is not read (only its size is recorded).
bool ReadCod(Session& session, const std::string& path, std::vector<std::uint8_t>& bytes,
             long long& size) {
  // Stays -1 when the file cannot be opened, which the record shows as a null size.
  size = -1;
  if (path.empty()) return false;
  const auto file = session.files.OpenToRead(path);
  if (!file) return false;
  size = file->Size();
  // The size is already set, so the record of an oversized file has its size but a null hash.
  if (size > kMaxCodFileSize) return false;
  std::vector<std::uint8_t> chunk(8192);
  for (;;) {
    int error = 0;
    const long long n = file->Read(chunk, error);
    // Bytes read before the error stay in the vector, so the caller must look at the result before
    // using them.
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
}

// The change list's lines (it separates them with CR LF), empty ones left out.
JsonValue ChangeLines(const std::string& changeList) {
  JsonArray lines;
  std::size_t start = 0;
  while (start < changeList.size()) {
    std::size_t end = changeList.find_first_of("\r\n", start);
    if (end == std::string::npos) end = changeList.size();
    if (end > start) lines.Add(JsonValue::Text(changeList.substr(start, end - start)));
    start = end + 1;
  }
  return lines.Value();
}

// The production records this run could not save: "cod", "report".
JsonValue UnsavedRecords(const SessionState& state) {
  JsonArray unsaved;
  if (!state.image.codSaveProblem.empty()) unsaved.Add(JsonValue::Text("cod"));
  if (!state.report.reportSaveProblem.empty()) unsaved.Add(JsonValue::Text("report"));
  return unsaved.Value();
}

// What a default update replaced: [{"name":"DM22","instrument":1500,"file":122}, ...],
// "instrument" null where it could not be read.
JsonValue ReplacedValues(const std::vector<ReplacedValue>& replaced) {
  JsonArray values;
  for (const ReplacedValue& value : replaced) {
    values.Add(JsonObject()
                   .Add("name", JsonValue::Text(value.name))
                   .Add("instrument", value.instrument == -1 ? JsonValue::Null()
                                                             : JsonValue::Number(value.instrument))
                   .Add("file", JsonValue::Number(value.file))
                   .Value());
  }
  return values.Value();
}

}  // namespace

std::string JsonString(const std::string& latin1) { return JsonValue::Text(latin1).written(); }

namespace {

// A path as the platform shows it (a valid UTF-8 sequence in it is its character, not
// encoded a second time).
JsonValue PathOrNull(const Session& session, std::string path) {
  if (path.empty()) return JsonValue::Null();
  std::replace(path.begin(), path.end(), '/', session.platform.shownPathSeparator);
  return JsonValue::Text(path);
}

// A text, or null where there is none.
JsonValue TextOrNull(const std::string& latin1) {
  return latin1.empty() ? JsonValue::Null() : JsonValue::Text(latin1);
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
  state.image.backupSha256.clear();
  state.image.backupProblem.clear();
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
  // A run a signal ended says so, whatever road its cut line took afterwards; a signal that
  // came once the update was complete and recorded leaves its ending as it is.
  RunEnd end = runEnd;
  if (session.Interrupted() && SignalCutOnlyTheClosing(state)) {
    LogEvent(session, EV_WARNING, kInterruptedKey, InterruptionText(state, end.kind));
  } else if (session.Interrupted()) {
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
  JsonValue imageHash = JsonValue::Null();
  if (end.imageSent && state.image.codByteCount > 0) {
    const std::size_t frame = std::min(static_cast<std::size_t>(state.image.codByteCount) + 5,
                                       state.image.ProgramImage.size());
    imageHash = JsonValue::Text(Sha256Hex(std::span(state.image.ProgramImage.data(), frame)));
  }

  JsonObject fields;
  fields.Add("schemaVersion", JsonValue::Number(kRunRecordSchemaVersion))
      .Add("kind", JsonValue::Text(end.kind))
      .Add("start", JsonValue::Text(state.record.runStartedAt))
      .Add("end", JsonValue::Text(Now(session)))
      .Add("durationMs", JsonValue::Number(durationMs))
      .Add("port", JsonValue::Text(state.link.portName))
      .Add("version", JsonValue::Text(GetVersionString()))
      .Add("mode", JsonObject()
                       .Add("production", JsonValue::Boolean(state.options.productionMode))
                       .Add("assignSerial", JsonValue::Boolean(state.options.assignSerial))
                       .Add("overwriteSettings", JsonValue::Boolean(state.options.overwriteSettings))
                       .Add("log", JsonValue::Boolean(state.options.logToFile))
                       .Value())
      .Add("operator", JsonValue::Text(state.wizard.operatorName))
      .Add("serial", JsonValue::Number(download ? 0 : state.readings.serialNumber))
      .Add("codPath", PathOrNull(session, filePath))
      .Add("codSize", codSize >= 0 ? JsonValue::Number(codSize) : JsonValue::Null())
      .Add("codSha256", codRead ? JsonValue::Text(Sha256Hex(cod)) : JsonValue::Null())
      .Add("imageSha256", imageHash)
      .Add("heading", JsonValue::Text(end.heading))
      .Add("outcome", JsonValue::Text(end.outcome))
      .Add("errors", JsonValue::Number(state.readings.errorCount))
      .Add("warnings", JsonValue::Number(state.readings.warningCount))
      .Add("attempts", JsonObject()
                           .Add("readBack", JsonValue::Number(state.record.readBackAttempts))
                           .Add("write", JsonValue::Number(state.record.writeAttempts))
                           .Value())
      .Add("plcState", TextOrNull(state.record.plcState))
      .Add("changes", download ? JsonArray().Value() : ChangeLines(state.image.ChangeList))
      .Add("replaced", download ? JsonArray().Value() : ReplacedValues(state.image.replaced))
      .Add("report", download ? JsonValue::Null() : PathOrNull(session, state.report.reportPath))
      .Add("savedCod", PathOrNull(session, state.image.savedCodPath))
      .Add("pendingCod", PathOrNull(session, state.image.pendingCodPath))
      .Add("unsaved", UnsavedRecords(state))
      .Add("backup", download ? JsonValue::Null() : PathOrNull(session, state.image.backupPath))
      .Add("restore", state.record.restoreFacts.empty()
                          ? JsonValue::Null()
                          : JsonValue::Written(state.record.restoreFacts))
      .Add("verifyAfter", TextOrNull(state.record.verifyAfter))
      .Add("backupSha256", download ? JsonValue::Null() : TextOrNull(state.image.backupSha256));
  const std::string record = fields.Value().written();
  state.record.runRecord = record;
  state.record.recordedOutcome = end.outcome;
  state.record.runRecordProblem.clear();
  state.record.runStartedAt.clear();
  state.record.restoreFacts.clear();

  const std::string path = session.RootFile(kRunsFileName);
  Result appended = EnsureFolderOrSay(session.files, session.platform.rootFolder);
  if (appended) appended = session.files.AppendToFile(path, record + "\n");
  if (appended) return true;
  state.record.runRecordProblem = "Cannot append to " + path + ": " + appended.reason();
  LogEvent(session, EV_WARNING, "Run record", state.record.runRecordProblem);
  return false;
}

// Records a run that was begun but not finished as a cancelled update. If a signal ended it,
// FinishRun replaces both the heading and the outcome.
void FinishOpenRun(Session& session, const std::string& heading) {
  if (session.state.record.runStartedAt.empty()) return;
  FinishRun(session, {kRunUpdate, heading, outcome::kCancelled, false});
}

}  // namespace velunor
