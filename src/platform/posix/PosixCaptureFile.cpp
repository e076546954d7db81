#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/CaptureFile.h"
#include "platform/SystemErrors.h"

namespace velunor {

CaptureFile::CaptureFile(const std::string& path) : path_(path), error_(CaptureTargetRefusal(path)) {
  if (!error_.empty()) return;
  // A new file needs a folder this user may write; found out now, before the line is used.
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (access(path.c_str(), F_OK) == 0 ? access(path.c_str(), W_OK) != 0
                                      : access(folder.c_str(), W_OK | X_OK) != 0) {
    error_ = SystemErrorText(errno);
  }
}

CaptureFile::~CaptureFile() {
  if (fd_ >= 0) close(fd_);
}

void CaptureFile::Write(std::string_view line) {
  if (!error_.empty()) return;
  if (!opened_) {
    opened_ = true;
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  std::size_t done = 0;
  while (fd_ >= 0 && done < line.size()) {
    const ssize_t n = write(fd_, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return;   // a full disk ends the capture, never the update
    }
  }
}

}  // namespace velunor
