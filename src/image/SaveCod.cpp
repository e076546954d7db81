#include "image/SaveCod.h"

#include <algorithm>
#include <string>

#include "core/Session.h"
#include "image/CodFile.h"
#include "image/ModelFolders.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"
#include "log/Report.h"

namespace velunor {

namespace {

constexpr std::size_t kSystemMessageCapacity = 255;
constexpr std::uint8_t kCodLeadingByte = 0x02;

// Creates the model folder; false when the operator cancels at the error box.
bool CreateModelFolder(Session& session, const std::string& folder) {
  std::string message;
  const FolderCreation created = session.files.CreateFolder(folder, message);
  if (created == FolderCreation::Created) {
    LogEvent(session, EV_INFO, "Folder Created", folder);
    return true;
  }
  if (message.size() > kSystemMessageCapacity) message.resize(kSystemMessageCapacity);
  LogEvent(session, EV_INFO, message, folder);
  if (created == FolderCreation::AlreadyExists) return true;
  const std::string text = message + "\r\n Error during creating folder: \r\n" + folder;
  const int answer = session.desktop().MessageBox(
      {text, kFolderErrorCaption, MbButtons::OkCancel, MbIcon::Warning, MbOwner::MainWindow});
  return answer != kIdCancel;
}

}  // namespace

bool SaveModifiedCod(Session& session) {
  SessionState& state = session.state;
  const std::string folder = ModelFolderPath(state);
  state.reportFolder = folder;
  if (!CreateModelFolder(session, folder)) return false;

  const std::string name = Format("%s%s%sKVR_%d.COD", state.exeDrive.c_str(),
                                  state.exeFolder.c_str(),
                                  ModelFolderName(state.serialNumber).c_str(), state.serialNumber);

  // The file: the leading byte, then image indices 4 .. N+2.
  const int n = std::clamp<int>(state.codByteCount, 1,
                                static_cast<int>(state.ProgramImage.size()) - 3);
  std::string bytes(1, static_cast<char>(kCodLeadingByte));
  bytes.append(reinterpret_cast<const char*>(state.ProgramImage.data()) + 4,
               static_cast<std::size_t>(n - 1));

  if (!session.files.ReplaceFile(name, bytes)) {
    LogEvent(session, EV_WARNING, "Saving COD File. CreateFile", "INVALID_HANDLE_VALUE");
  } else {
    LogEvent(session, EV_INFO, "Writing COD file", kNoText, n);
    LogEvent(session, EV_INFO, key::kMessage, "Update complete. COD File saved");
    LogEvent(session, EV_INFO, "@Modified COD file saved as", name);
  }
  WriteReport(session, "preview.htm", kCodModificationsTitle);
  return true;
}

}  // namespace velunor
