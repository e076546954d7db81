#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/CaptureFile.h"
#include "platform/win32/WideText.h"

namespace velunor {

// The file is opened by the first line written, so a run that never uses the line leaves an
// existing file alone. Binary, so the capture's line ends are the same bytes on every platform.
CaptureFile::CaptureFile(const std::string& path) : path_(path), error_(CaptureTargetRefusal(path)) {}

CaptureFile::~CaptureFile() {
  if (fd_ >= 0) _close(fd_);
}

void CaptureFile::Write(std::string_view line) {
  if (!error_.empty()) return;
  if (!opened_) {
    opened_ = true;
    fd_ = _wopen(WidePath(path_).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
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
