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

#include "core/Result.h"

namespace velunor {

class LockedFile {
 public:
  // The file, locked; refused with the system's reason when it cannot be opened or locked.
  static Opened<LockedFile> Open(const std::string& path);

  virtual ~LockedFile() = default;
  virtual Result ReadAll(std::string& bytes) = 0;
  virtual Result Append(std::string_view bytes) = 0;
};

}  // namespace velunor
