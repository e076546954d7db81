#include <windows.h>

#include "platform/LockedFile.h"
#include "platform/SystemErrors.h"
#include "platform/win32/WideText.h"

namespace velunor {

namespace {

class Win32LockedFile final : public LockedFile {
 public:
  explicit Win32LockedFile(HANDLE file) : file_(file) {}
  ~Win32LockedFile() override {
    OVERLAPPED whole{};
    UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(file_);
  }

  Result ReadAll(std::string& bytes) override {
    std::string reason;
    bytes.clear();
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file_, start, nullptr, FILE_BEGIN)) {
      reason = SystemErrorText(GetLastError());
      return Result::Refused(reason);
    }
    char chunk[8192];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file_, chunk, sizeof chunk, &got, nullptr)) {
        reason = SystemErrorText(GetLastError());
        return Result::Refused(reason);
      }
      if (got == 0) return Result::Done();
      bytes.append(chunk, got);
    }
  }

  Result Append(std::string_view bytes) override {
    std::string reason;
    LARGE_INTEGER began{};
    GetFileSizeEx(file_, &began);
    SetFilePointerEx(file_, began, nullptr, FILE_BEGIN);
    DWORD written = 0;
    const bool ok = WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr) &&
                    written == bytes.size();
    if (!ok) {
      reason = written == 0 ? SystemErrorText(GetLastError()) : "short write";
      if (written > 0 && SetFilePointerEx(file_, began, nullptr, FILE_BEGIN)) SetEndOfFile(file_);
      return Result::Refused(reason);
    }
    if (!FlushFileBuffers(file_)) {
      reason = SystemErrorText(GetLastError());
      return Result::Refused(reason);
    }
    return Result::Done();
  }

 private:
  HANDLE file_;
};

}  // namespace

Opened<LockedFile> LockedFile::Open(const std::string& path) {
  std::string reason;
  const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = SystemErrorText(GetLastError());
    return Opened<LockedFile>::Refused(reason);
  }
  OVERLAPPED whole{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    reason = SystemErrorText(GetLastError());
    CloseHandle(file);
    return Opened<LockedFile>::Refused(reason);
  }
  return Opened<LockedFile>::Done(std::make_unique<Win32LockedFile>(file));
}

}  // namespace velunor
