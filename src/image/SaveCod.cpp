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

// The files a save writes into a model folder: "KVR_<serial>.COD", "KVR_<serial>.htm" and
// "preview.htm".
bool IsSavedFileName(std::string_view name) {
  if (name == "preview.htm") return true;
  constexpr std::string_view kPrefix = "KVR_";
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  name.remove_prefix(kPrefix.size());
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view number = name.substr(0, dot);
  const std::string_view extension = name.substr(dot);
  const std::string_view digits = number.substr(number.substr(0, 1) == "-" ? 1 : 0);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos &&
         (extension == ".COD" || extension == ".htm");
}

}  // namespace

ModelFolder CreateModelFolder(Session& session) {
  SessionState& state = session.state;
  const std::string folder = ModelFolderPath(state);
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

void WriteModifiedCod(Session& session) {
  SessionState& state = session.state;
  const std::string folder = ModelFolderPath(state);
  // A save killed midway leaves its temporary file behind; this save clears them away.
  session.files.RemoveStaleTemporaries(folder, IsSavedFileName);

  const std::string name = Format("%s%s%sKVR_%d.COD", state.image.exeDrive.c_str(),
                                  state.image.exeFolder.c_str(),
                                  ModelFolderName(state.readings.serialNumber).c_str(), state.readings.serialNumber);

  // The file: the leading byte, then image indices 4 .. N+2.
  const int n = std::clamp<int>(state.image.codByteCount, 1,
                                static_cast<int>(state.image.ProgramImage.size()) - 3);
  std::string bytes(1, static_cast<char>(kCodLeadingByte));
  bytes.append(reinterpret_cast<const char*>(state.image.ProgramImage.data()) + 4,
               static_cast<std::size_t>(n - 1));

  if (!session.files.ReplaceFile(name, bytes)) {
    LogEvent(session, EV_WARNING, "Saving COD File. CreateFile", "INVALID_HANDLE_VALUE");
  } else {
    LogEvent(session, EV_INFO, "Writing COD file", kNoText, n);
    LogEvent(session, EV_INFO, key::kMessage, "Update complete. COD File saved");
    LogEvent(session, EV_INFO, "@Modified COD file saved as", name);
  }
  WriteReport(session, "preview.htm", kCodModificationsTitle);
}

}  // namespace velunor
