/*
 * Finds out which folder level caused a failure by creating the levels one at a time, from the top
 * down, once the plain EnsureFolder has failed.
 */
#include "core/FileStore.h"

namespace velunor {

bool EnsureFolderOrSay(FileStore& files, const std::string& folder, std::string& reason) {
  if (files.EnsureFolder(folder)) return true;
  // Starting at 1 skips a leading slash: "/a/b" is tried as "/a", then "/a/b".
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string level = folder.substr(0, slash);
    // A drive ("C:") is no folder to create.
    if (!level.empty() && level.back() != ':') {
      std::string systemText;
      if (files.CreateFolder(level, systemText) == FolderCreation::Failed) {
        reason = level + ": " + systemText;
        return false;
      }
    }
    if (slash == std::string::npos || slash + 1 >= folder.size()) break;
  }
  reason = folder + ": the folder cannot be created";
  return false;
}

}  // namespace velunor
