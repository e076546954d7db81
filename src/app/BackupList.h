// src/app/BackupList.h
//
// The backups a user can put back, as they lie in backups/<serial>/ in the root folder:
// each saved program with its serial number, time, size, SHA-256 and whether it is whole
// (it matches its proof), has no proof, or is refused by it and why, newest first. The
// terminal's --backups prints it; nothing here writes.
#pragma once

#include <string>
#include <vector>

namespace velunor {

struct Session;

struct BackupEntry {
  std::string path;
  int serial = -1;          // the folder's number
  std::string savedAt;      // "2026-12-21 22:35:00 UTC"
  long long size = -1;      // -1 when the file cannot be read
  std::string sha256;       // empty when the file cannot be read
  std::string state;        // kWholeState, kNoProofState, or the reason it is refused
};

inline constexpr const char* kWholeState = "whole";
inline constexpr const char* kNoProofState = "no proof";

// Every backup of `serial` (every instrument's where serial is -1), newest first.
std::vector<BackupEntry> ListBackups(Session& session, int serial = -1);

// One line of the listing: serial, time, size, SHA-256, state and path, tab-separated.
std::string BackupLine(const BackupEntry& entry);

}  // namespace velunor
