#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/SystemErrors.h"

namespace velunor {

namespace {

Result Fail(int errorNumber) { return Result::Refused(SystemErrorText(errorNumber)); }

// Writes `bytes` to a new temporary beside `path`, flushed, then hands it to `place`, which
// puts it under the target's name and says its errno (0: done); the temporary is removed
// when anything fails.
Result WriteThenPlace(const std::string& path, std::string_view bytes, unsigned mode,
                      const std::function<int(const std::string& temporary)>& place) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + (folder.back() == '/' ? "" : "/") + "." + name + ".XXXXXX";

  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  flock(fd, LOCK_EX);   // held until the file is renamed or removed: it is alive
  fchmod(fd, static_cast<mode_t>(mode));

  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      unlink(temporary.c_str());
      return Fail(error);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  const int error = fsync(fd) != 0 ? errno : place(temporary);
  if (error != 0) {
    unlink(temporary.c_str());
    close(fd);
    return Fail(error);
  }
  close(fd);   // flushed and in place: the new file stands whatever close says
  return Result::Done();
}

}  // namespace

Result WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  return WriteThenPlace(path, bytes, mode, [&](const std::string& temporary) {
    return rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
  });
}

Result WriteNewFileAtomically(const std::string& path, std::string_view bytes, bool& taken, unsigned mode) {
  taken = false;
  return WriteThenPlace(path, bytes, mode, [&](const std::string& temporary) {
    // A second name for the whole file, refused where the name is there; then the temporary
    // name goes.
    if (link(temporary.c_str(), path.c_str()) != 0) {
      taken = errno == EEXIST;
      return errno;
    }
    unlink(temporary.c_str());
    return 0;
  });
}

namespace {

// The target's name when `name` is ".NAME.XXXXXX", else nothing.
std::string_view TargetOfTemporary(std::string_view name) {
  constexpr std::size_t kSuffix = 7;   // ".XXXXXX"
  if (name.size() < 1 + 1 + kSuffix || name.front() != '.') return {};
  if (name[name.size() - kSuffix] != '.') return {};
  for (std::size_t k = name.size() - kSuffix + 1; k < name.size(); ++k) {
    if (!std::isalnum(static_cast<unsigned char>(name[k]))) return {};
  }
  // ".a.conf.Ab12Cd" has 14 characters: less the leading dot and the 7 of the suffix, the 6 of
  // "a.conf" remain.
  return name.substr(1, name.size() - 1 - kSuffix);
}

}  // namespace

void RemoveStaleTemporaryFiles(const std::string& folder,
                               const std::function<bool(std::string_view)>& ours) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  // Collected first, so the folder is not changed while readdir walks it.
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view target = TargetOfTemporary(entry->d_name);
    if (!target.empty() && ours(target)) names.emplace_back(entry->d_name);
  }
  closedir(dir);

  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const std::string& name : names) {
    const std::string path = prefix + name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // The age test covers a writer between mkostemp and its flock; the lock is tried last, and a
    // refusal means the writer is still at work.
    const bool stale = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                       std::time(nullptr) - info.st_mtime >= kStaleTemporarySeconds &&
                       flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale) unlink(path.c_str());
    close(fd);
  }
}

}  // namespace velunor
