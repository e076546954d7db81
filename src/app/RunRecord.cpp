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

// The whole file through the store; false when it cannot be read.
bool ReadWhole(Session& session, const std::string& path, std::vector<std::uint8_t>& bytes) {
  if (path.empty()) return false;
  const auto file = session.files.OpenToRead(path);
  if (!file) return false;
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

void BeginRun(Session& session) {
  SessionState& state = session.state;
  state.record.runStartedAt = Now(session);
  state.record.runStartTick = session.clock.TickCount();
  state.record.runOutcome.clear();
  state.record.runRecord.clear();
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
  const std::uint32_t durationMs = session.clock.TickCount() - state.record.runStartTick;

  std::vector<std::uint8_t> cod;
  const bool codRead = ReadWhole(session, state.image.codFilePath, cod);
  std::string imageHash = "null";
  if (end.imageSent && state.image.codByteCount > 0) {
    const std::size_t frame = std::min(static_cast<std::size_t>(state.image.codByteCount) + 5,
                                       state.image.ProgramImage.size());
    imageHash = "\"" + Sha256Hex(std::span(state.image.ProgramImage.data(), frame)) + "\"";
  }

  std::vector<std::string> fields = {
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
      Field("serial", std::to_string(state.readings.serialNumber)),
      Field("codPath", state.image.codFilePath.empty() ? "null" : JsonString(state.image.codFilePath)),
      Field("codSize", codRead ? std::to_string(cod.size()) : "null"),
      Field("codSha256", codRead ? "\"" + Sha256Hex(cod) + "\"" : "null"),
      Field("imageSha256", imageHash),
      Field("heading", JsonString(end.heading)),
      Field("outcome", JsonString(end.outcome)),
      Field("errors", std::to_string(state.readings.errorCount)),
      Field("warnings", std::to_string(state.readings.warningCount)),
      Field("changes", ChangeLines(state.image.ChangeList)),
      Field("report", state.report.reportPath.empty() ? "null" : JsonString(state.report.reportPath)),
  };
  std::string record = "{";
  for (const std::string& field : fields) record += (record.size() > 1 ? "," : "") + field;
  record += "}";
  state.record.runRecord = record;
  state.record.runRecordProblem.clear();
  state.record.runStartedAt.clear();

  const std::string path = session.RootFile(kRunsFileName);
  std::string reason;
  session.files.EnsureFolder(session.platform.rootFolder);
  if (session.files.AppendToFile(path, record + "\n", reason)) return true;
  state.record.runRecordProblem = "Cannot append to " + path + ": " + reason;
  LogEvent(session, EV_WARNING, "Run record", state.record.runRecordProblem);
  return false;
}

void FinishOpenRun(Session& session, const std::string& heading) {
  if (session.state.record.runStartedAt.empty()) return;
  FinishRun(session, {kRunUpdate, heading, outcome::kCancelled, false});
}

}  // namespace velunor
