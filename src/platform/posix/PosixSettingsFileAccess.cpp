#include "platform/SettingsFileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AtomicFile.h"
#include "platform/SystemErrors.h"

namespace velunor {

namespace {

constexpr const char* kNotSaved = ": settings are not saved";

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

SettingsFileContents ReadSettingsFile(const std::string& path, std::size_t sizeLimit) {
  SettingsFileContents contents;
  struct stat link {};
  // lstat looks at a link itself, where stat would report its target and hide that there is a
  // link.
  if (lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT) {
      // No file yet is the normal first run: no problem is reported and one may be created.
      contents.mayReplace = true;
    } else {
      contents.problem = "cannot look at " + path + ": " + SystemErrorText(errno) + kNotSaved;
    }
    return contents;
  }
  const bool symbolicLink = S_ISLNK(link.st_mode);
  // For a plain path this is already the final answer, so the checks below serve both cases.
  struct stat target = link;
  if (symbolicLink && stat(path.c_str(), &target) != 0) {
    contents.problem = path + " is a symbolic link to nothing readable" + kNotSaved;
    return contents;
  }
  if (!S_ISREG(target.st_mode)) {
    contents.problem = path + " is " + KindOf(target.st_mode) + ", not read" + kNotSaved;
    return contents;
  }
  // Turns a large file down before it is opened; the loop below checks again, since the file can
  // grow meanwhile.
  if (static_cast<unsigned long long>(target.st_size) > sizeLimit) {
    contents.problem = path + " is larger than " + std::to_string(sizeLimit / 1024) +
                       " KiB and was left untouched" + kNotSaved;
    return contents;
  }
  // O_NONBLOCK: a file that turned into a FIFO since the look does not hold the read up.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    contents.problem = "cannot read " + path + ": " + SystemErrorText(errno) + kNotSaved;
    return contents;
  }
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    contents.problem = path + " is not a regular file, not read" + kNotSaved;
    return contents;
  }
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      contents.problem = "cannot read " + path + ": " + SystemErrorText(errno) + kNotSaved;
      // Bytes read before the failure are dropped, so a partial file is not handed on as settings.
      contents.bytes.clear();
      close(fd);
      return contents;
    }
    if (got == 0) break;
    contents.bytes.append(chunk, static_cast<std::size_t>(got));
    if (contents.bytes.size() > sizeLimit) {
      close(fd);
      contents.bytes.clear();
      contents.problem = path + " is larger than " + std::to_string(sizeLimit / 1024) +
                         " KiB and was left untouched" + kNotSaved;
      return contents;
    }
  }
  close(fd);
  // The permission bits with set-user-ID, set-group-ID and sticky, without the file type.
  contents.mode = static_cast<unsigned>(opened.st_mode & 07777);
  if (symbolicLink) {
    contents.problem = path + " is a symbolic link, read but never replaced" + kNotSaved;
  } else {
    contents.mayReplace = true;
  }
  return contents;
}

bool ReplaceSettingsFile(const std::string& path, std::string_view bytes, unsigned mode,
                         std::string& problem) {
  // Looked at again just before: what stands there now is what the rename replaces.
  struct stat link {};
  if (lstat(path.c_str(), &link) == 0 && !S_ISREG(link.st_mode)) {
    problem = path + (S_ISLNK(link.st_mode) ? " is a symbolic link" : " is " + KindOf(link.st_mode)) +
              kNotSaved;
    return false;
  }
  if (const Result written = WriteFileAtomically(path, bytes, mode); !written) {
    problem = "cannot write " + path + ": " + written.reason() + kNotSaved;
    return false;
  }
  return true;
}

}  // namespace velunor
