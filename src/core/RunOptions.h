// src/core/RunOptions.h
//
// The options of one run, as one value: the command line (or a station's form) sets it, the
// Run completes it with the stored choices and hands it to the session as it stands, the
// steps it steers read it there, and the desktops' Options box changes it during the run.
// Not stored between runs (the four stored choices are the Options box's).
#pragma once

#include <optional>
#include <string>

#include "core/Language.h"

namespace velunor {

struct RunOptions {
  bool logToFile = false;          // --log
  bool productionMode = false;     // --production
  bool assignSerial = false;
  bool overwriteSettings = true;   // false: carry-over mode (--keep-settings)
  // The COD file the command line names (--cod): taken in place of the autostart or default
  // file, without the open-file question. Empty: the usual choice.
  std::string namedCodFile;
  // Exchanges that are safe to repeat are repeated after a failure (the stored setting
  // "Repeat Failed Exchanges"); --no-retry turns it off for one run whatever is stored.
  bool repeatExchanges = true;
  // After the final test of an update the program is read back and compared with the image
  // sent (the stored setting "Verify After Write"); --verify-after turns it on for one run.
  bool verifyAfter = false;
  // A PLC whose read-back already equals the image to be sent is not written (the stored
  // setting "Skip Identical Program"); --skip-identical turns it on for one run.
  bool skipIdentical = false;
  // How many program writes the run makes at most (--attempts; else the Options box's "Write
  // attempts", stored as "Write Attempts"); 0 until the stored choice is taken. With
  // repeatExchanges off, one.
  int writeAttempts = 0;
  // A write goes on when the program it replaces could not be saved (--no-backup); off, an
  // unattended run stops before the write and an operator is asked.
  bool noBackup = false;
  // The language the operator reads (--lang; else the Options box's stored choice, else the
  // system's); nothing until the Run completes it. Records stay English whatever it is.
  std::optional<Language> language;
};

inline Language LanguageOf(const RunOptions& options) {
  return options.language.value_or(Language::English);
}

// The program writes of a run whose number was never set.
inline constexpr int kDefaultWriteAttempts = 3;

// The program writes the run makes at most, repeats aside.
inline int WriteAttemptsOf(const RunOptions& options) {
  return options.writeAttempts > 0 ? options.writeAttempts : kDefaultWriteAttempts;
}

}  // namespace velunor
