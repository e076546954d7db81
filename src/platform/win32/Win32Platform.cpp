#include "platform/win32/Win32Platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h names its own ReplaceFile; FileStore's member keeps its name here.
#undef ReplaceFile

#include <algorithm>
#include <ctime>
#include <string>

#include "core/TypedText.h"
#include "platform/AtomicFile.h"
#include "platform/EnvironmentPaths.h"
#include "platform/SystemErrors.h"
#include "platform/win32/WideText.h"

namespace velunor {

namespace {

constexpr const char* kDriveRoot = "C:/";
constexpr const char* kPerUserFolder = "Velunor/VelunorUpdater/";

// FILETIME counts 100 ns steps from 1601; time_t counts seconds from 1970.
constexpr unsigned long long kFileTimeOf1970 = 116444736000000000ull;
constexpr unsigned long long kFileTimeStepsPerSecond = 10000000ull;

// The module path through the wide call, as UTF-8: a folder named outside the ANSI code
// page ("C:\Tools\Łódź") survives it.
std::string OwnExecutable() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return Utf8FromWide(std::wstring_view(buffer).substr(0, length));
    buffer.resize(buffer.size() * 2);
  }
}

// Whether this user may create a file in `folder` (ending in "/"); the probe is removed at
// once.
bool FolderWritable(const std::string& folder) {
  const std::string probe = folder + "velunor-" + std::to_string(GetCurrentProcessId()) + ".probe";
  const HANDLE file = CreateFileW(WidePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class Win32InputFile final : public InputFile {
 public:
  Win32InputFile(HANDLE file, long long size, std::time_t modified)
      : file_(file), size_(size), modified_(modified) {}
  ~Win32InputFile() override { CloseHandle(file_); }
  Win32InputFile(const Win32InputFile&) = delete;
  Win32InputFile& operator=(const Win32InputFile&) = delete;

  long long Size() const override { return size_; }
  std::time_t ModifiedTime() const override { return modified_; }
  long long Read(std::span<std::uint8_t> into, int& error) override {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
    if (!::ReadFile(file_, into.data(), want, &got, nullptr)) {
      error = static_cast<int>(GetLastError());
      return -1;
    }
    return static_cast<long long>(got);
  }

 private:
  HANDLE file_;
  long long size_;
  std::time_t modified_;
};

}  // namespace

// %LOCALAPPDATA% through the wide call, as UTF-8 (a user name outside the ANSI code page).
std::string LocalAppData() {
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) return Utf8FromWide(std::wstring_view(value).substr(0, length));
    value.resize(length);
  }
}

std::string WithForwardSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string SystemErrorText(SystemErrorCode errorCode) {
  // As a core text (core/TypedText.h), from the wide text of the user's language.
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result = length > 0 && text != nullptr ? TextFromUtf8(Utf8FromWide(std::wstring_view(text, length)))
                                                     : "Error " + std::to_string(errorCode);
  if (text != nullptr) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
    result.pop_back();
  }
  return result;
}

std::string RootFolderFor(const std::string& rootOverride, bool driveRootWritable,
                          const std::string& localAppData) {
  if (!rootOverride.empty()) return WithTrailingSlash(WithForwardSlashes(rootOverride));
  if (driveRootWritable || localAppData.empty()) return kDriveRoot;
  return WithTrailingSlash(WithForwardSlashes(localAppData)) + kPerUserFolder;
}

void PlaceInstalledCopy(Platform& platform, const std::string& programFolder,
                        bool programFolderReadOnly, const std::string& localAppData) {
  if (!programFolderReadOnly || localAppData.empty()) return;
  platform.programFolder = WithTrailingSlash(WithForwardSlashes(localAppData)) + kPerUserFolder;
  platform.shippedFolder = WithTrailingSlash(WithForwardSlashes(programFolder));
}

Platform Win32Platform() {
  Platform platform;
  platform.programPath = EnvironmentValue("VELUNOR_PROGRAM_PATH");
  if (platform.programPath.empty()) platform.programPath = OwnExecutable();
  platform.programPath = WithForwardSlashes(platform.programPath);
  const std::string rootOverride = EnvironmentValue("VELUNOR_ROOT");
  const std::string localAppData = LocalAppData();
  platform.rootFolder = RootFolderFor(rootOverride, rootOverride.empty() && FolderWritable(kDriveRoot),
                                      localAppData);
  if (EnvironmentValue("VELUNOR_PROGRAM_PATH").empty()) {
    const std::size_t slash = platform.programPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : platform.programPath.substr(0, slash + 1);
    PlaceInstalledCopy(platform, folder, !folder.empty() && !FolderWritable(folder), localAppData);
    // The model folders are made one level at a time below it.
    if (!platform.programFolder.empty()) EnsureFolder(platform.programFolder);
  }
  platform.utcNow = [] { return UtcFromTimeT(std::time(nullptr)); };
  platform.shownPathSeparator = '\\';
  // The log's run header names the command line as the process was given it.
  platform.commandLine = Utf8FromWide(GetCommandLineW());
  platform.systemLanguage = Win32SystemLanguage();
  return platform;
}

Language Win32SystemLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_GERMAN ? Language::German : Language::English;
}

bool EnsureFolder(const std::string& folder) {
  if (folder.empty()) return false;
  const std::string path = WithForwardSlashes(folder);
  // Past a drive ("C:/") or a share ("//server/share/"), each folder on the way is made.
  std::size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') start = 3;
  if (path.starts_with("//")) {
    const std::size_t server = path.find('/', 2);
    const std::size_t share = server == std::string::npos ? server : path.find('/', server + 1);
    start = share == std::string::npos ? path.size() : share + 1;
  }
  while (start < path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) CreateDirectoryW(WidePath(path.substr(0, slash)).c_str(), nullptr);
    start = slash + 1;
  }
  return IsFolder(path);
}

std::unique_ptr<InputFile> Win32FileStore::OpenToRead(const std::string& path) {
  // Shared with other readers only (the units of a station read one program file at once);
  // a file open for writing does not open. A folder does not open without backup semantics,
  // and a device or pipe is refused as not a disk file.
  const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  FILETIME written{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) ||
      !GetFileTime(file, nullptr, nullptr, &written)) {
    CloseHandle(file);
    return nullptr;
  }
  const unsigned long long steps =
      (static_cast<unsigned long long>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  const std::time_t modified =
      steps > kFileTimeOf1970 ? static_cast<std::time_t>((steps - kFileTimeOf1970) / kFileTimeStepsPerSecond) : 0;
  return std::make_unique<Win32InputFile>(file, static_cast<long long>(size.QuadPart), modified);
}

Result Win32FileStore::ReplaceFile(const std::string& path, std::string_view bytes) {
  return WriteFileAtomically(path, bytes);
}

bool Win32FileStore::EnsureFolder(const std::string& folder) { return velunor::EnsureFolder(folder); }

void Win32FileStore::RemoveStaleTemporaries(const std::string& folder,
                                            const std::function<bool(std::string_view)>& ours) {
  RemoveStaleTemporaryFiles(folder, ours);
}

// Appenders lock the file in turn, so the size read under the lock is where this append
// begins: the bytes go there in one write, and a write cut short is cut back to it.
Result Win32FileStore::AppendToFile(const std::string& path, std::string_view bytes) {
  if (IsLink(path)) return Result::Refused(kLinkRefusedText);
  std::string reason;
  const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = SystemErrorText(GetLastError());
    return Result::Refused(reason);
  }
  OVERLAPPED whole{};
  const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
  LARGE_INTEGER began{};
  GetFileSizeEx(file, &began);
  std::string text;
  if (began.QuadPart > 0) {
    LARGE_INTEGER lastByte{};
    lastByte.QuadPart = began.QuadPart - 1;
    char last = '\n';
    DWORD got = 0;
    if (SetFilePointerEx(file, lastByte, nullptr, FILE_BEGIN) &&
        ReadFile(file, &last, 1, &got, nullptr) && got == 1 && last != '\n') {
      text = "\n";
    }
  }
  text.append(bytes);
  SetFilePointerEx(file, began, nullptr, FILE_BEGIN);
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size();
  if (!ok) {
    reason = written == 0 ? SystemErrorText(GetLastError()) : "short write";
    if (written > 0 && SetFilePointerEx(file, began, nullptr, FILE_BEGIN)) SetEndOfFile(file);
  }
  if (ok && !FlushFileBuffers(file)) {
    reason = SystemErrorText(GetLastError());
    ok = false;
  }
  if (locked) UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(file);
  return ok ? Result::Done() : Result::Refused(reason);
}

// A symbolic link or junction is a reparse point: its attributes say so, not its target's.
bool Win32FileStore::IsLink(const std::string& path) {
  std::string name = WithForwardSlashes(path);
  while (name.size() > 3 && name.back() == '/') name.pop_back();
  const DWORD attributes = GetFileAttributesW(WidePath(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool Win32FileStore::NameTaken(const std::string& path) {
  std::string name = WithForwardSlashes(path);
  while (name.size() > 3 && name.back() == '/') name.pop_back();
  return GetFileAttributesW(WidePath(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// MoveFileExW without MOVEFILE_REPLACE_EXISTING refuses a new name that exists.
Result Win32FileStore::RenameFile(const std::string& from, const std::string& to) {
  if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH)) return Result::Done();
  return Result::Refused(SystemErrorText(GetLastError()));
}

FolderCreation Win32FileStore::CreateFolder(const std::string& folder, std::string& systemText) {
  if (CreateDirectoryW(WidePath(folder).c_str(), nullptr)) return FolderCreation::Created;
  const DWORD error = GetLastError();
  systemText = SystemErrorText(error);
  return error == ERROR_ALREADY_EXISTS ? FolderCreation::AlreadyExists : FolderCreation::Failed;
}

}  // namespace velunor
