#include "core/FileStore.h"

namespace velunor {

Result EnsureFolderOrSay(FileStore& files, const std::string& folder) {
  if (files.EnsureFolder(folder)) return Result::Done();
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string level = folder.substr(0, slash);
    // A drive ("C:") is no folder to create.
    if (!level.empty() && level.back() != ':') {
      std::string systemText;
      if (files.CreateFolder(level, systemText) == FolderCreation::Failed) {
        return Result::Refused(level + ": " + systemText);
      }
    }
    if (slash == std::string::npos || slash + 1 >= folder.size()) break;
  }
  return Result::Refused(folder + ": the folder cannot be created");
}

bool ReadWhole(InputFile& file, std::vector<std::uint8_t>& bytes) {
  const long long size = file.Size();
  if (size < 0) return false;
  bytes.assign(static_cast<std::size_t>(size), 0);
  std::size_t done = 0;
  while (done < bytes.size()) {
    int error = 0;
    const long long n = file.Read(std::span(bytes).subspan(done), error);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace velunor
