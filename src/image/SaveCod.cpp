#include "image/SaveCod.h"

#include <algorithm>
#include <string>

#include "core/Session.h"
#include "image/CodFile.h"
#include "image/ModelFolders.h"
#include "image/ProductionRecord.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "log/Report.h"

namespace velunor {

namespace {

constexpr std::size_t kSystemMessageCapacity = 255;
constexpr std::uint8_t kCodLeadingByte = 0x02;

}  // namespace

ModelFolder CreateModelFolder(Session& session) {
  SessionState& state = session.state;
  const std::string folder = ModelFolderPath(state);
  // Set before the outcome is known, so reportFolder names this folder even when it could not be
  // created.
  state.report.reportFolder = folder;
  std::string message;
  const FolderCreation created = session.files.CreateFolder(folder, message);
  if (created == FolderCreation::Created) {
    LogEvent(session, EV_INFO, "Folder Created", folder);
    return {};
  }
  if (message.size() > kSystemMessageCapacity) message.resize(kSystemMessageCapacity);
  LogEvent(session, EV_INFO, message, folder);
  if (created == FolderCreation::AlreadyExists) return {};
  return {false, message + "\r\n Error during creating folder: \r\n" + folder};
}

bool WriteModifiedCod(Session& session) {
  SessionState& state = session.state;
  const std::string folder = ModelFolderPath(state);
  // A save killed midway leaves its temporary file behind; this save clears them away.
  session.files.RemoveStaleTemporaries(folder, IsProductionFileName);

  // Pending until the PLC is ready with it: the instrument's record stays as it is.
  const std::string name = PendingName(RecordCodPath(state));
  state.image.pendingCodPath.clear();
  state.image.savedCodPath.clear();
  state.image.codSaveProblem.clear();
  state.report.reportSaveProblem.clear();

  // The file: the leading byte, then image indices 4 .. N+2.
  const int n = std::clamp<int>(state.image.codByteCount, 1,
                                static_cast<int>(state.image.ProgramImage.size()) - 3);
  std::string bytes(1, static_cast<char>(kCodLeadingByte));
  bytes.append(reinterpret_cast<const char*>(state.image.ProgramImage.data()) + 4,
               static_cast<std::size_t>(n - 1));

  const Result saved = session.files.ReplaceFile(name, bytes);
  if (!saved) {
    state.image.codSaveProblem = saved.reason().empty() ? "the file could not be written" : saved.reason();
    LogEvent(session, EV_WARNING, "Saving COD File. CreateFile", "INVALID_HANDLE_VALUE");
    LogEvent(session, EV_INFO, "@Modified COD file not saved", state.image.codSaveProblem);
  } else {
    state.image.pendingCodPath = name;
    LogEvent(session, EV_INFO, "Writing COD file", kNoText, n);
    LogEvent(session, EV_INFO, key::kMessage, "Update complete. COD File saved");
    LogEvent(session, EV_INFO, kPendingCodKey, name);
  }
  // The preview names the file as it lies now; the run's report names it as it lies once the
  // run ends (image/ProductionRecord.h), so the entry is the preview's alone.
  const std::size_t bodyBefore = state.report.ReportBody.size();
  if (saved) AppendReportEntry(state, kCodSavedAsKey, name);
  WriteReport(session, "preview.htm", kCodModificationsTitle);
  state.report.ReportBody.resize(std::min(bodyBefore, state.report.ReportBody.size()));
  return saved.done();
}

}  // namespace velunor
