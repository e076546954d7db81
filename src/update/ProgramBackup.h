// src/update/ProgramBackup.h
//
// The way back from a write: the program the PLC holds, as the read-back before the write
// gave it, saved as backups/<serial>/<UTC time>.upd in the root folder (the format of
// data.upd: 02, then the program) with its proof beside it (image/BackupProof.h), each
// written whole or not at all. A name that is taken gets a suffix ("-2"), so no backup is
// ever replaced, and a backups folder or serial folder that is a symbolic link is never
// written through (the run says so at its end). Only a whole, sound read-back is saved;
// production mode reads no program back and so saves none. What became of the backup goes
// to the report, the log and the change list.
//
// No write without a way back: GoOnWithoutBackup is asked before the write when no backup
// was saved. With --no-backup the run goes on; otherwise a question names the reason, and
// its safe answer, the one a script's --yes and a box nobody answers take, is No (stop).
#pragma once

#include <string>

#include "core/Result.h"

namespace velunor {

struct Session;
struct UtcTime;

inline constexpr const char* kBackupFolderName = "backups";

// The backup's file name for a UTC time: 20261221T223500Z.upd; with `copy` 2 or more,
// 20261221T223500Z-2.upd.
std::string BackupFileName(const UtcTime& time, int copy = 1);

// Saves the read-back of this preparation; state.image.backupPath names the file saved
// (backupSha256 its digest) and stays empty when none was, backupProblem saying why.
void BackUpProgram(Session& session);

// Writes the proof of `bytes`, saved at `path` from the read-back in ReadBackBuffer of the
// instrument `serial` (-1: not read), beside it (image/BackupProof.h); refused with the
// system's reason when it cannot be written. Its SHA-256 is given back in `sha256`.
Result SaveProofBeside(Session& session, const std::string& path, const std::string& bytes, int serial,
                       std::string& sha256);

// True when the write may go on: a backup was saved, production mode (which saves none),
// --no-backup, or the operator's Yes. False, with the run's cause noted, when it stops.
bool GoOnWithoutBackup(Session& session);

inline constexpr const char* kNoBackupCaption = "Backup";
inline constexpr const char* kNoBackupFormat =
    "The program in the PLC could not be saved before it is replaced (%s).\r\n"
    "Without a backup it cannot be put back.\r\n"
    "Write to the PLC anyway?";
inline constexpr const char* kNoBackupCauseFormat = "No backup of the PLC's program: %s";
inline constexpr const char* kNotWholeReadBackText = "the program read back is not whole and sound";

}  // namespace velunor
