#include "platform/SettingsFileAccess.h"

#include <fstream>

#include "core/FileSystemPath.h"
#include "platform/AtomicFile.h"

namespace velunor {

// Windows keeps the settings in the registry; a settings file there (the tests') is a plain
// file read and replaced as it is.
SettingsFileContents ReadSettingsFile(const std::string& path, std::size_t sizeLimit) {
  SettingsFileContents contents;
  std::ifstream in(FileSystemPath(path), std::ios::binary);
  contents.mayReplace = true;
  if (!in) return contents;
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    contents.bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (contents.bytes.size() > sizeLimit) {
      contents.bytes.clear();
      contents.mayReplace = false;
      contents.problem = path + " is larger than " + std::to_string(sizeLimit / 1024) +
                         " KiB and was left untouched: settings are not saved";
      return contents;
    }
  }
  return contents;
}

bool ReplaceSettingsFile(const std::string& path, std::string_view bytes, unsigned mode,
                         std::string& problem) {
  if (const Result written = WriteFileAtomically(path, bytes, mode); !written) {
    problem = "cannot write " + path + ": " + written.reason() + ": settings are not saved";
    return false;
  }
  return true;
}

}  // namespace velunor
