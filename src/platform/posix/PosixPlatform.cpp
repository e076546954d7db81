#include "platform/posix/PosixPlatform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>
#include <fstream>

#include "core/Language.h"
#include "platform/AtomicFile.h"
#include "platform/EnvironmentPaths.h"
#include "platform/SystemErrors.h"

namespace velunor {

namespace {

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  return home.empty() ? std::string("/tmp") : home;
}

std::string OwnExecutable() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

// An argument as a POSIX shell takes it back: bare when it holds only safe characters,
// else in single quotes.
std::string ShellQuoted(const std::string& argument) {
  const bool bare = !argument.empty() && argument.find_first_not_of(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_@%+=:,./-") == std::string::npos;
  if (bare) return argument;
  std::string quoted = "'";
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// /proc/self/cmdline: the arguments, each ended by a NUL.
std::string OwnCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string line, argument;
  while (std::getline(in, argument, '\0')) line += (line.empty() ? "" : " ") + ShellQuoted(argument);
  return line;
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, const struct stat& info) : fd_(fd), info_(info) {}
  ~PosixInputFile() override { close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  long long Size() const override { return static_cast<long long>(info_.st_size); }
  std::time_t ModifiedTime() const override { return info_.st_mtime; }
  long long Read(std::span<std::uint8_t> into, int& error) override {
    for (;;) {
      const ssize_t got = read(fd_, into.data(), into.size());
      if (got >= 0) return got;
      if (errno != EINTR) {
        error = errno;
        return -1;
      }
    }
  }

 private:
  int fd_;
  struct stat info_;
};

std::string DataHome() {
  std::string data = EnvironmentValue("XDG_DATA_HOME");
  if (data.empty()) data = HomeFolder() + "/.local/share";
  return WithTrailingSlash(data);
}

// An installed copy: its folder is one the user cannot write, or an installation's bin/
// folder. It keeps its program folder in the per-user data folder and reads the COD files
// shipped with it from PREFIX/share/velunor-updater/. A build tree or an unpacked folder is
// used as it is.
void PlaceInstalledCopy(Platform& platform) {
  const std::size_t slash = platform.programPath.rfind('/');
  if (slash == std::string::npos) return;
  const std::string folder = platform.programPath.substr(0, slash);
  const std::size_t parentSlash = folder.rfind('/');
  const bool binFolder =
      parentSlash != std::string::npos && folder.compare(parentSlash + 1, 3, "bin") == 0 &&
      folder.size() - parentSlash - 1 == 3;
  if (!binFolder && access(folder.empty() ? "/" : folder.c_str(), W_OK) == 0) return;
  platform.programFolder = DataHome() + "velunor-updater/";
  if (binFolder) {
    const std::string shipped = folder.substr(0, parentSlash) + "/share/velunor-updater/";
    struct stat info {};
    if (stat(shipped.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      platform.shippedFolder = shipped;
    }
  }
}

// lstat looks at a link itself only without a trailing slash ("backups/2345/" follows it).
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string SystemErrorText(SystemErrorCode code) { return std::strerror(code); }

std::unique_ptr<InputFile> PosixFileStore::OpenToRead(const std::string& path) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below as not regular.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(fd, info);
}

Platform PosixPlatform() {
  Platform platform;
  platform.programPath = EnvironmentValue("VELUNOR_PROGRAM_PATH");
  if (platform.programPath.empty()) {
    platform.programPath = OwnExecutable();
    PlaceInstalledCopy(platform);
  }
  platform.rootFolder = EnvironmentValue("VELUNOR_ROOT");
  if (platform.rootFolder.empty()) platform.rootFolder = DataHome() + "velunor-updater/";
  platform.rootFolder = WithTrailingSlash(platform.rootFolder);
  platform.utcNow = [] { return UtcFromTimeT(std::time(nullptr)); };
  platform.commandLine = OwnCommandLine();
  platform.systemLanguage = PosixSystemLanguage();
  return platform;
}

Language PosixSystemLanguage() {
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string_view(value != nullptr ? value : "");
  };
  return LanguageOfLocale(variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG"));
}

std::string DefaultSettingsPath() {
  std::string path = EnvironmentValue("VELUNOR_SETTINGS");
  if (!path.empty()) return path;
  std::string config = EnvironmentValue("XDG_CONFIG_HOME");
  if (config.empty()) config = HomeFolder() + "/.config";
  return WithTrailingSlash(config) + "velunor/VelunorUpdater.conf";
}

bool EnsureFolder(const std::string& folder) {
  if (folder.empty()) return false;
  std::string path;
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t slash = folder.find('/', start);
    if (slash == std::string::npos) slash = folder.size();
    path = folder.substr(0, slash);
    if (!path.empty()) mkdir(path.c_str(), 0755);
    start = slash + 1;
  }
  struct stat info{};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Result PosixFileStore::ReplaceFile(const std::string& path, std::string_view bytes) {
  return WriteFileAtomically(path, bytes);
}

bool PosixFileStore::EnsureFolder(const std::string& folder) { return velunor::EnsureFolder(folder); }

void PosixFileStore::RemoveStaleTemporaries(const std::string& folder,
                                            const std::function<bool(std::string_view)>& ours) {
  RemoveStaleTemporaryFiles(folder, ours);
}

// renameat2's RENAME_NOREPLACE where the file system has it; elsewhere a hard link, which
// also fails when the new name exists, and the old name removed. A file system with neither
// (some removable media) gets a rename after a look that the new name is free.
Result PosixFileStore::RenameFile(const std::string& from, const std::string& to) {
  std::string reason;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Result::Done();
  if (errno != EINVAL && errno != ENOSYS) {
    reason = SystemErrorText(errno);
    return Result::Refused(reason);
  }
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return Result::Done();
  }
  if (errno != EPERM && errno != EOPNOTSUPP) {
    reason = SystemErrorText(errno);
    return Result::Refused(reason);
  }
  struct stat info {};
  if (lstat(to.c_str(), &info) == 0) {
    reason = SystemErrorText(EEXIST);
    return Result::Refused(reason);
  }
  if (rename(from.c_str(), to.c_str()) == 0) return Result::Done();
  reason = SystemErrorText(errno);
  return Result::Refused(reason);
}

bool PosixFileStore::IsLink(const std::string& path) {
  struct stat info {};
  return lstat(WithoutTrailingSlash(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool PosixFileStore::NameTaken(const std::string& path) {
  struct stat info {};
  return lstat(WithoutTrailingSlash(path).c_str(), &info) == 0;
}

FolderCreation PosixFileStore::CreateFolder(const std::string& folder, std::string& systemText) {
  if (mkdir(folder.c_str(), 0755) == 0) return FolderCreation::Created;
  const int error = errno;
  systemText = SystemErrorText(error);
  return error == EEXIST ? FolderCreation::AlreadyExists : FolderCreation::Failed;
}

Result PosixFileStore::AppendToFile(const std::string& path, std::string_view bytes) {
  std::string reason;
  // O_NOFOLLOW: a symbolic link in the file's place is refused, never appended through.
  const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0644);
  if (fd < 0) {
    reason = errno == ELOOP ? std::string(kLinkRefusedText) : SystemErrorText(errno);
    return Result::Refused(reason);
  }
  // Appenders take turns, so the size read here is where this append begins.
  flock(fd, LOCK_EX);
  struct stat info {};
  const off_t began = fstat(fd, &info) == 0 ? info.st_size : -1;
  std::string text;
  char last = '\n';
  if (began > 0 && pread(fd, &last, 1, began - 1) == 1 && last != '\n') text = "\n";
  text.append(bytes);
  // One write of the whole text: O_APPEND puts it at the end in one piece.
  const ssize_t written = write(fd, text.data(), text.size());
  const int writeError = errno;
  bool ok = written == static_cast<ssize_t>(text.size());
  if (!ok) {
    reason = written < 0 ? SystemErrorText(writeError) : "short write";
    // A piece of a line is cut back, so the file ends with a whole line as before.
    if (written > 0 && began >= 0) ftruncate(fd, began);
  }
  if (ok && fsync(fd) != 0) {
    reason = SystemErrorText(errno);
    ok = false;
  }
  close(fd);
  return ok ? Result::Done() : Result::Refused(reason);
}

}  // namespace velunor
