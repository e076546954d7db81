#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/CaptureFile.h"
#include "platform/SystemErrors.h"

namespace velunor {

CaptureFile::CaptureFile(const std::string& path) {
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) error_ = SystemErrorText(errno);
}

CaptureFile::~CaptureFile() {
  if (fd_ >= 0) close(fd_);
}

void CaptureFile::Write(std::string_view line) {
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
