#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/CaptureFile.h"

namespace velunor {

CaptureFile::CaptureFile(const std::string& path) : path_(path), error_(CaptureTargetRefusal(path)) {}

CaptureFile::~CaptureFile() {
  if (fd_ >= 0) _close(fd_);
}

// Binary, so the capture's line ends are the same bytes on every platform.
void CaptureFile::Write(std::string_view line) {
  if (!error_.empty()) return;
  if (!opened_) {
    opened_ = true;
    fd_ = _open(path_.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
  }
  std::size_t done = 0;
  while (fd_ >= 0 && done < line.size()) {
    const int n = _write(fd_, line.data() + done, static_cast<unsigned>(line.size() - done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return;   // a full disk ends the capture, never the update
    }
  }
}

}  // namespace velunor
