// src/platform/AtomicFile.h
//
// Replaces a file whole: the bytes go to a temporary file in the same folder, are flushed
// to the disk and renamed over the target, so the target is always either the old file or
// the new one. On failure the temporary file is removed, the old file is left as it was,
// and the function returns false with the system's reason in `reason` (when given).
#pragma once

#include <string>
#include <string_view>

namespace velunor {

bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* reason = nullptr);

// strerror text of an errno value; the one place the platform code words system errors.
std::string OsError(int errorNumber);

}  // namespace velunor
