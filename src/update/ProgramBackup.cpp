#include "update/ProgramBackup.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "core/Session.h"
#include "image/CodFile.h"
#include "log/EventLog.h"
#include "plc/ProgramReadBack.h"

namespace velunor {

namespace {

constexpr const char* kBackupKey = "@Backup";

// The report entry and the change list line of a backup that was not saved.
void SayNotSaved(Session& session, int level, const std::string& why) {
  LogEvent(session, level, kBackupKey, "none: " + why);
  AppendChange(session.state, "Backup: none, " + why + "\r\n");
}

}  // namespace

std::string BackupFileName(const UtcTime& t) {
  char name[40];
  std::snprintf(name, sizeof name, "%04d%02d%02dT%02d%02d%02dZ.upd", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return name;
}

void BackUpProgram(Session& session) {
  SessionState& state = session.state;
  state.image.backupPath.clear();
  if (state.options.productionMode) {
    // Only the report: the change list holds what is done to the program.
    LogEvent(session, EV_INFO, kBackupKey, "none: production mode reads no program back");
    return;
  }
  const std::string bytes = CodFileOfReadBack(state);
  if (!state.link.readBackWhole || bytes.empty()) {
    // The read-back logged its own faults; this only says what they cost.
    SayNotSaved(session, EV_INFO, "the program read back is not whole and sound");
    return;
  }
  const UtcTime now = session.platform.utcNow ? session.platform.utcNow() : UtcTime{};
  const std::string folder = session.platform.rootFolder + kBackupFolderName + "/" +
                             std::to_string(state.readings.serialNumber) + "/";
  const std::string path = folder + BackupFileName(now);
  Result saved = EnsureFolderOrSay(session.files, folder);
  if (saved) {
    // A backup killed while it wrote leaves its temporary file; this one clears them away.
    session.files.RemoveStaleTemporaries(folder, [](std::string_view name) {
      return name.size() > 4 && name.substr(name.size() - 4) == ".upd";
    });
  }
  if (saved) saved = session.files.ReplaceFile(path, bytes);
  if (!saved) {
    SayNotSaved(session, EV_WARNING, "cannot write " + path + ": " + saved.reason());
    return;
  }
  state.image.backupPath = path;
  LogEvent(session, EV_INFO, kBackupKey, path);
  AppendChange(state, "Backup: " + path + "\r\n");
}

}  // namespace velunor
