#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/LockedFile.h"
#include "platform/SystemErrors.h"

namespace velunor {

namespace {

class PosixLockedFile final : public LockedFile {
 public:
  explicit PosixLockedFile(int fd) : fd_(fd) {}
  ~PosixLockedFile() override { close(fd_); }   // closing releases the lock

  Result ReadAll(std::string& bytes) override {
    std::string reason;
    bytes.clear();
    char chunk[8192];
    for (off_t at = 0;;) {
      const ssize_t got = pread(fd_, chunk, sizeof chunk, at);
      if (got < 0) {
        if (errno == EINTR) continue;
        reason = SystemErrorText(errno);
        return Result::Refused(reason);
      }
      if (got == 0) return Result::Done();
      bytes.append(chunk, static_cast<std::size_t>(got));
      at += got;
    }
  }

  Result Append(std::string_view bytes) override {
    std::string reason;
    struct stat info {};
    const off_t began = fstat(fd_, &info) == 0 ? info.st_size : -1;
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written != static_cast<ssize_t>(bytes.size())) {
      reason = written < 0 ? SystemErrorText(errno) : "short write";
      if (written > 0 && began >= 0 && ftruncate(fd_, began) != 0) {}
      return Result::Refused(reason);
    }
    if (fsync(fd_) != 0) {
      reason = SystemErrorText(errno);
      return Result::Refused(reason);
    }
    return Result::Done();
  }

 private:
  int fd_;
};

}  // namespace

Opened<LockedFile> LockedFile::Open(const std::string& path) {
  std::string reason;
  const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    reason = SystemErrorText(errno);
    return Opened<LockedFile>::Refused(reason);
  }
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    reason = SystemErrorText(errno);
    close(fd);
    return Opened<LockedFile>::Refused(reason);
  }
  return Opened<LockedFile>::Done(std::make_unique<PosixLockedFile>(fd));
}

}  // namespace velunor
