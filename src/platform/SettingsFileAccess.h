// src/platform/SettingsFileAccess.h
//
// What the settings file's path is on the disk, and reading and replacing it by that. The
// file is read without ever waiting (a FIFO or a device is not opened at all) and replaced
// only when it is a regular file or missing: never through or over a symbolic link, a
// device or a FIFO, never when it is larger than the limit or cannot be read (its settings
// would be lost). A replaced file keeps its permissions; a new one gets 0600, since it holds
// names of people. Each refusal comes with one line that says what the path is and that
// the settings are not saved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velunor {

struct SettingsFileContents {
  std::string bytes;         // empty when missing or refused
  bool mayReplace = false;   // a regular file that was read whole, or a missing one
  unsigned mode = 0600;      // of the file replaced
  std::string problem;       // why it is not read or not replaced; empty when all is well
};

SettingsFileContents ReadSettingsFile(const std::string& path, std::size_t sizeLimit);

// Replaces the file (after ReadSettingsFile allowed it) with the bytes, with that mode.
bool ReplaceSettingsFile(const std::string& path, std::string_view bytes, unsigned mode,
                         std::string& problem);

}  // namespace velunor
