// src/core/FileStore.h
//
// The two file operations of the core whose system calls differ between platforms.
// ReplaceFile writes the bytes to a temporary file in the same folder, flushes them to the
// disk and renames that over the target, so the target is always either the old file or
// the new one; on failure the old file stays as it was and `reason` (when given) holds the
// system's text. EnsureFolder creates a folder and its missing parents and is true when the
// folder exists afterwards. CreateFolder creates one folder whose parent exists and tells
// how that went, with the system's own text of a refusal ("File exists" included). The
// platform layer implements it; a test may put faults in.
#pragma once

#include <string>
#include <string_view>

namespace velunor {

enum class FolderCreation { Created, AlreadyExists, Failed };

class FileStore {
 public:
  virtual ~FileStore() = default;
  virtual bool ReplaceFile(const std::string& path, std::string_view bytes,
                           std::string* reason = nullptr) = 0;
  virtual bool EnsureFolder(const std::string& folder) = 0;
  virtual FolderCreation CreateFolder(const std::string& folder, std::string& systemText) = 0;
};

}  // namespace velunor
