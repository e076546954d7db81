#include "update/ProgramBackup.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "core/Session.h"
#include "image/BackupProof.h"
#include "image/CodFile.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"
#include "plc/ProgramReadBack.h"

namespace velunor {

namespace {

constexpr const char* kBackupKey = "@Backup";
// Backups of one instrument in one second beyond this many are not made.
constexpr int kMostCopiesASecond = 99;

// The report entry and the change list line of a backup that was not saved.
void SayNotSaved(Session& session, int level, const std::string& why) {
  session.state.image.backupProblem = why;
  LogEvent(session, level, kBackupKey, "none: " + why);
  AppendChange(session.state, "Backup: none, " + why + "\r\n");
}

std::string IsoTime(const UtcTime& t) {
  return Format("%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

bool EndsWith(std::string_view name, std::string_view tail) {
  return name.size() > tail.size() && name.substr(name.size() - tail.size()) == tail;
}

}  // namespace

std::string BackupFileName(const UtcTime& t, int copy) {
  char name[48];
  std::snprintf(name, sizeof name, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return std::string(name) + (copy > 1 ? "-" + std::to_string(copy) : "") + ".upd";
}

void BackUpProgram(Session& session) {
  SessionState& state = session.state;
  state.image.backupPath.clear();
  state.image.backupSha256.clear();
  state.image.backupProblem.clear();
  if (state.options.productionMode) {
    // Only the report: the change list holds what is done to the program.
    LogEvent(session, EV_INFO, kBackupKey, "none: production mode reads no program back");
    return;
  }
  const std::string bytes = CodFileOfReadBack(state);
  if (!state.link.readBackWhole || bytes.empty()) {
    // The read-back logged its own faults; this only says what they cost.
    SayNotSaved(session, EV_INFO, kNotWholeReadBackText);
    return;
  }
  const UtcTime now = session.platform.utcNow ? session.platform.utcNow() : UtcTime{};
  const std::string backups = session.platform.rootFolder + kBackupFolderName;
  const std::string folder = backups + "/" + std::to_string(state.readings.serialNumber) + "/";
  // A link in place of either folder would put the backup wherever it points.
  for (const std::string& level : {backups, folder}) {
    if (!session.files.IsLink(level)) continue;
    const std::string why = "cannot write " + level + ": " + kLinkRefusedText;
    NoteFileProblem(state, "backup (" + why + ")");
    SayNotSaved(session, EV_WARNING, why);
    return;
  }
  if (const Result ready = EnsureFolderOrSay(session.files, folder); !ready) {
    SayNotSaved(session, EV_WARNING, "cannot write " + folder + ": " + ready.reason());
    return;
  }
  // A backup killed while it wrote leaves its temporary files; this one clears them away.
  session.files.RemoveStaleTemporaries(folder, [](std::string_view name) {
    return EndsWith(name, ".upd") || EndsWith(name, kProofSuffix);
  });
  std::string path;
  for (int copy = 1; copy <= kMostCopiesASecond && path.empty(); ++copy) {
    const std::string candidate = folder + BackupFileName(now, copy);
    if (!session.files.NameTaken(candidate) && !session.files.NameTaken(ProofPathOf(candidate))) path = candidate;
  }
  if (path.empty()) {
    SayNotSaved(session, EV_WARNING, "cannot write in " + folder + ": every name of this second is taken");
    return;
  }
  if (const Result written = session.files.ReplaceFile(path, bytes); !written) {
    SayNotSaved(session, EV_WARNING, "cannot write " + path + ": " + written.reason());
    return;
  }
  std::string sha256;
  if (const Result proved = SaveProofBeside(session, path, bytes, state.readings.serialNumber, sha256); !proved) {
    // The program is there but cannot be checked: no way back to rely on.
    SayNotSaved(session, EV_WARNING, "cannot write " + ProofPathOf(path) + ": " + proved.reason());
    return;
  }
  state.image.backupPath = path;
  state.image.backupSha256 = sha256;
  LogEvent(session, EV_INFO, kBackupKey, path + " (SHA-256 " + sha256 + ")");
  AppendChange(state, "Backup: " + path + "\r\n");
}

Result SaveProofBeside(Session& session, const std::string& path, const std::string& bytes, int serial,
                       std::string& sha256) {
  const SessionState& state = session.state;
  const UtcTime now = session.platform.utcNow ? session.platform.utcNow() : UtcTime{};
  const std::span<const std::uint8_t> saved(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  BackupProof proof = ProofOfSavedProgram(saved, serial, IsoTime(now), state.link.portName);
  // The length field and the sum as the PLC's answer gave them (a whole read-back agrees).
  const std::vector<std::uint8_t>& answer = state.link.ReadBackBuffer;
  const std::size_t n = state.link.readBackLength;
  if (n > static_cast<std::size_t>(kReadBackFrameBytes) && n <= answer.size()) {
    proof.lengthField = answer[3] << 8 | answer[4];
    proof.sum = answer[n - 2] << 8 | answer[n - 1];
  }
  sha256 = proof.sha256;
  return session.files.ReplaceFile(ProofPathOf(path), ProofText(proof));
}

bool GoOnWithoutBackup(Session& session) {
  SessionState& state = session.state;
  if (state.options.productionMode || !state.image.backupPath.empty()) return true;
  const std::string& why = state.image.backupProblem;
  if (state.options.noBackup) {
    LogEvent(session, EV_WARNING, "Backup", "none; the write goes on without one, as asked (--no-backup)");
    return true;
  }
  MessageBoxRequest request{Format(kNoBackupFormat, why.c_str()), kNoBackupCaption, MbButtons::YesNo,
                            MbIcon::Warning, MbOwner::MainWindow};
  request.operatorOnly = true;
  if (session.desktop().MessageBox(request) == kIdYes) {
    LogEvent(session, EV_WARNING, "Backup", "none; the operator writes without one");
    return true;
  }
  const std::string cause = Format(kNoBackupCauseFormat, why.c_str());
  LogEvent(session, EV_INFO, key::kMessage, cause);
  NoteRunCause(state, cause);
  return false;
}

}  // namespace velunor
