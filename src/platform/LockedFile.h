// src/platform/LockedFile.h
//
// A file opened (created when missing) and held under an exclusive lock of the whole file
// until it is destroyed: flock on POSIX, LockFileEx on Windows. Another process, or another
// LockedFile of this one, that opens the same file waits for the lock. What it reads is the
// whole file as it is under the lock; Append adds bytes at its end in one write and flushes
// them to the disk before it returns, so a line appended and returned is there after a crash.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velunor {

class LockedFile {
 public:
  // The file, locked; null with the system's reason when it cannot be opened or locked.
  static std::unique_ptr<LockedFile> Open(const std::string& path, std::string& reason);

  virtual ~LockedFile() = default;
  virtual bool ReadAll(std::string& bytes, std::string& reason) = 0;
  virtual bool Append(std::string_view bytes, std::string& reason) = 0;
};

}  // namespace velunor
