#include "platform/AtomicFile.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/SystemErrors.h"
#include "platform/win32/WideText.h"

namespace velunor {

namespace {

Result Fail(DWORD errorCode) { return Result::Refused(SystemErrorText(errorCode)); }

// A new file beside the target, named ".NAME.<process>-<n>"; CREATE_NEW never takes over a
// file that is there.
HANDLE CreateTemporary(const std::string& path, std::string& temporary) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string stem = folder + "." + name + "." + std::to_string(GetCurrentProcessId()) + "-";
  for (unsigned attempt = 0;; ++attempt) {
    temporary = stem + std::to_string(GetTickCount() + attempt);
    const HANDLE file = CreateFileW(WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a name already taken is worth another try, with the next number; any other error would
    // repeat. After 101 tries the failure goes to the caller.
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS || attempt >= 100) {
      return file;
    }
  }
}

// Writes `bytes` to a new temporary beside `path`, flushed and closed, then moves it to the
// target's name with `moveFlags`; the temporary is removed when anything fails.
Result WriteThenMove(const std::string& path, std::string_view bytes, DWORD moveFlags, bool* taken) {
  std::string temporary;
  const HANDLE file = CreateTemporary(path, temporary);
  if (file == INVALID_HANDLE_VALUE) return Fail(GetLastError());

  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      DeleteFileW(WidePath(temporary).c_str());
      return Fail(error);
    }
    data += written;
    left -= written;
  }
  if (!FlushFileBuffers(file)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    DeleteFileW(WidePath(temporary).c_str());
    return Fail(error);
  }
  CloseHandle(file);
  if (!MoveFileExW(WidePath(temporary).c_str(), WidePath(path).c_str(), moveFlags)) {
    const DWORD error = GetLastError();
    if (taken) *taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    DeleteFileW(WidePath(temporary).c_str());
    return Fail(error);
  }
  return Result::Done();
}

}  // namespace

Result WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned) {
  return WriteThenMove(path, bytes, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, nullptr);
}

Result WriteNewFileAtomically(const std::string& path, std::string_view bytes, bool& taken, unsigned) {
  taken = false;
  return WriteThenMove(path, bytes, MOVEFILE_WRITE_THROUGH, &taken);
}

namespace {

// The target's name when `name` is ".NAME.<digits>-<digits>", else nothing.
std::string_view TargetOfTemporary(std::string_view name) {
  if (name.size() < 4 || name.front() != '.') return {};
  const std::size_t dot = name.find_last_of('.');
  // The only dot is the leading one, so there is no name between two dots.
  if (dot == 0) return {};
  const std::string_view tail = name.substr(dot + 1);
  const std::size_t dash = tail.find('-');
  // Digits are needed on both sides of the dash. For ".a.ini.12-345" the tail is "12-345" and the
  // result "a.ini".
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == tail.size()) return {};
  for (std::size_t k = 0; k < tail.size(); ++k) {
    if (k != dash && (tail[k] < '0' || tail[k] > '9')) return {};
  }
  return name.substr(1, dot - 1);
}

}  // namespace

// A writer opens its temporary without sharing, so DeleteFileW fails on one still held;
// the age rule covers the moment between closing it and renaming it.
void RemoveStaleTemporaryFiles(const std::string& folder,
                               const std::function<bool(std::string_view)>& ours) {
  const std::string prefix =
      folder.empty() || folder.back() == '/' || folder.back() == '\\' ? folder : folder + "/";
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(WidePath(prefix + ".*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // One second is 10,000,000 units, so an age limit of 60 seconds would be 600,000,000.
  const unsigned long long staleAfter = 10'000'000ull * kStaleTemporarySeconds;   // 100 ns units
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string name = Utf8FromWide(found.cFileName);
    const std::string_view target = TargetOfTemporary(name);
    // The caller decides by the target's name, so temporaries of other programs in the same folder
    // are left alone.
    if (target.empty() || !ours(target)) continue;
    if (ticks(now) - ticks(found.ftLastWriteTime) < staleAfter) continue;
    DeleteFileW(WidePath(prefix + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace velunor
