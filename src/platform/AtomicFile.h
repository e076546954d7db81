// src/platform/AtomicFile.h
//
// Replaces a file whole: the bytes go to a temporary file in the same folder, are flushed
// to the disk and renamed over the target, so the target is always either the old file or
// the new one. On failure the temporary file is removed, the old file is left as it was,
// and the function refuses with the system's reason.
//
// The temporary file of target NAME is ".NAME.XXXXXX" (six letters or digits). Its writer
// holds an flock on it until it is renamed or removed, so a temporary that nobody holds,
// and that has not been written for a while, was left by a writer that was killed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace velunor {

// The new file gets `mode` (POSIX permission bits; Windows has none to give).
inline constexpr unsigned kReplacedFileMode = 0644;
Result WriteFileAtomically(const std::string& path, std::string_view bytes,
                           unsigned mode = kReplacedFileMode);

// The same for a file that must not be there yet: the new file appears whole under its name
// or not at all, and never replaces one (link on POSIX, a move without replacing on
// Windows). Refused with `taken` set when a file of that name is there already.
Result WriteNewFileAtomically(const std::string& path, std::string_view bytes, bool& taken,
                              unsigned mode = kReplacedFileMode);

// Removes from `folder` every temporary file of a target whose name `ours` accepts that no
// writer holds and that is at least kStaleTemporarySeconds old.
inline constexpr int kStaleTemporarySeconds = 10;
void RemoveStaleTemporaryFiles(const std::string& folder,
                               const std::function<bool(std::string_view)>& ours);

}  // namespace velunor
