/*
 * Implements whole-file replacement with POSIX calls: create a temporary, write, flush, close,
 * rename. Each failing step after creation removes the temporary and reports the saved errno.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velunor {

std::string OsError(int errorNumber) { return std::strerror(errorNumber); }

namespace {
bool Fail(int errorNumber, std::string* reason) {
  if (reason) *reason = OsError(errorNumber);
  return false;
}
}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* reason) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // For "dir/a.conf" this is "dir/.a.conf.XXXXXX"; staying in the target's folder matters because
  // rename cannot cross file systems.
  std::string temporary = folder + (folder.back() == '/' ? "" : "/") + "." + name + ".XXXXXX";

  // mkstemp replaces the X's in place, so the string then names the real file.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Fail(errno, reason);
  fchmod(fd, 0644);

  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close and unlink may change errno.
      const int error = errno;
      close(fd);
      unlink(temporary.c_str());
      return Fail(error, reason);
    }
    // write may take fewer bytes than asked, so the loop goes on from there.
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // Flushing before the rename keeps the target's name from pointing at data not yet on disk.
  if (fsync(fd) != 0 || close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return Fail(error, reason);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return Fail(error, reason);
  }
  return true;
}

}  // namespace velunor
