// src/core/Platform.h
//
// What the core needs to know of the machine it runs on besides the clock, the port, the
// files and the desktop: the program's own path, the system root folder (where the log,
// data.upd and the first reports go) and the UTC wall clock. The platform layer fills it
// in from the environment; a test fills in its own.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "core/Language.h"

namespace velunor {

struct UtcTime {
  int year = 1970;   // four digits
  int month = 1;     // 1..12
  int day = 1;       // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct Platform {
  std::string programPath;   // full path of the running program
  // Where the autostart COD file and the model folders are, ending in "/"; empty means
  // beside the program. An installed copy never writes beside itself and uses a per-user
  // folder here instead.
  std::string programFolder;
  // A folder of COD files shipped with an installed copy (read only, ending in "/"): a COD
  // file the program folder lacks is read from the same place below it. Empty when none.
  std::string shippedFolder;
  std::string rootFolder;    // ends in "/"; created when first needed
  // The core joins paths with "/"; where a person or a record reads one, it is written with
  // this separator instead ("\\" on Windows, as its users read paths).
  char shownPathSeparator = '/';
  std::function<UtcTime()> utcNow;
  // The program's command line as a shell would take it back (quoted where needed), for
  // the log's run header; empty where unknown.
  std::string commandLine;
  // The user's language as the system has it (LANG and LC_MESSAGES on Linux, the user's UI
  // language on Windows); English where it has no translation.
  Language systemLanguage = Language::English;
};

// The UTC calendar time of a time_t (seconds since 1970), on every platform alike.
UtcTime UtcFromTimeT(std::time_t t);

}  // namespace velunor
