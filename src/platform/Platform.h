// src/platform/Platform.h
//
// What the core needs to know of the machine it runs on besides the clock, the port and the
// desktop: the program's own path, the system root folder (where the log, data.upd and the
// first reports go) and the UTC wall clock. PosixPlatform reads them from the environment;
// a test fills in its own.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace velunor {

struct UtcTime {
  int year = 1970;   // four digits
  int month = 1;     // 1..12
  int day = 1;       // 1..31
  int hour = 0;
  int minute = 0;
};

struct Platform {
  std::string programPath;   // full path of the running program
  std::string rootFolder;    // ends in "/"; created when first needed
  std::function<UtcTime()> utcNow;
};

// $VELUNOR_PROGRAM_PATH, else /proc/self/exe; $VELUNOR_ROOT, else
// $XDG_DATA_HOME/velunor-updater/ (~/.local/share/velunor-updater/); the system UTC clock.
Platform PosixPlatform();

// The settings file: $VELUNOR_SETTINGS, else $XDG_CONFIG_HOME/velunor/VelunorUpdater.conf
// (~/.config/velunor/VelunorUpdater.conf).
std::string DefaultSettingsPath();

// Creates a folder and its missing parents; true when it exists afterwards.
bool EnsureFolder(const std::string& folder);

UtcTime UtcFromTimeT(std::time_t t);

}  // namespace velunor
