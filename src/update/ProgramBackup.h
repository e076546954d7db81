// src/update/ProgramBackup.h
//
// The way back from an update: the program the PLC holds, as the preparation's safety check
// read it, saved before the transfer as backups/<serial>/<UTC time>.upd in the root folder
// (the format of data.upd: 02, then the program), written whole or not at all. Only a whole,
// sound read-back is saved; production mode reads no program back and so saves none. What
// became of the backup goes to the report, the log and the change list; a backup that could
// not be written never stops the update (the PLC keeps its program until the transfer).
#pragma once

#include <string>

namespace velunor {

struct Session;
struct UtcTime;

inline constexpr const char* kBackupFolderName = "backups";

// The backup's file name for a UTC time: 20261221T223500Z.upd.
std::string BackupFileName(const UtcTime& time);

// Saves the read-back of this preparation; state.image.backupPath names the file saved and
// stays empty when none was.
void BackUpProgram(Session& session);

}  // namespace velunor
