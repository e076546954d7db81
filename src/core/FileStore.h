// src/core/FileStore.h
//
// The file operations of the core whose system calls differ between platforms.
// OpenToRead opens a regular file for reading and gives nothing for a file that cannot be
// opened, a folder, a device or a FIFO (which it never waits on). ReplaceFile writes the
// bytes to a temporary file in the same folder, flushes them to the disk and renames that
// over the target, so the target is always either the old file or the new one; on failure
// the old file stays as it was and the refusal holds the system's text. EnsureFolder creates a folder and its missing parents and is true when the
// folder exists afterwards. CreateFolder creates one folder whose parent exists and tells
// how that went, with the system's own text of a refusal ("File exists" included).
// RemoveStaleTemporaries removes the temporary files that a ReplaceFile killed midway left
// in `folder` for a target whose file name `ours` accepts, never one that a living writer
// still holds; a store whose temporaries cannot outlive a write keeps the default.
// RenameFile gives a file another name in the same folder, never over an existing file.
// IsLink is true when the name itself is a symbolic link (on Windows any reparse point),
// wherever it points, so a file of record is never written through one; NameTaken is true
// when anything at all has the name, a dangling link included.
// The platform layer implements it; a test may put faults in.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace velunor {

inline constexpr const char* kLinkRefusedText = "it is a symbolic link, which is not followed";

enum class FolderCreation { Created, AlreadyExists, Failed };

// A regular file opened for reading; closed when destroyed.
class InputFile {
 public:
  virtual ~InputFile() = default;
  virtual long long Size() const = 0;              // when it was opened
  virtual std::time_t ModifiedTime() const = 0;    // seconds since 1970, UTC
  // Up to into.size() bytes: the count, 0 at the end, or -1 with the system's error number
  // in `error`.
  virtual long long Read(std::span<std::uint8_t> into, int& error) = 0;
};

class FileStore {
 public:
  virtual ~FileStore() = default;
  virtual std::unique_ptr<InputFile> OpenToRead(const std::string& path) = 0;
  virtual Result ReplaceFile(const std::string& path, std::string_view bytes) = 0;
  virtual bool EnsureFolder(const std::string& folder) = 0;
  virtual FolderCreation CreateFolder(const std::string& folder, std::string& systemText) = 0;
  virtual void RemoveStaleTemporaries(const std::string& folder,
                                      const std::function<bool(std::string_view)>& ours) {
    (void)folder;
    (void)ours;
  }
  virtual Result RenameFile(const std::string& from, const std::string& to) {
    (void)from;
    (void)to;
    return Result::Refused("renaming is not supported");
  }
  virtual bool IsLink(const std::string& path) {
    (void)path;
    return false;
  }
  virtual bool NameTaken(const std::string& path) { return OpenToRead(path) != nullptr; }
  // Appends the bytes to the end of the file (created when missing) in one write, flushed
  // to the disk, so lines appended by several runs never interleave. They begin on a line of
  // their own (a file that ends inside a line gets a line feed first), and a write cut short
  // (a full disk) is cut back to where it began. A symbolic link at `path` is refused with
  // kLinkRefusedText, its target left as it was. A store without appending refuses.
  virtual Result AppendToFile(const std::string& path, std::string_view bytes) {
    (void)path;
    (void)bytes;
    return Result::Refused("appending is not supported");
  }
};

// EnsureFolder that says why it failed: the first level of the path that cannot be created
// and the system's text ("/home/u/.local/share: Permission denied"), rather than the
// missing file a later open would report.
Result EnsureFolderOrSay(FileStore& files, const std::string& folder);

// The file's bytes as it was when opened (its Size()), read to the end; false when a read
// fails or ends short.
bool ReadWhole(InputFile& file, std::vector<std::uint8_t>& bytes);

}  // namespace velunor
