// The TCP stream of the network port on POSIX: getaddrinfo for the host, a non-blocking
// connect per address awaited with poll, TCP_NODELAY, close-on-exec; sends with
// MSG_NOSIGNAL (a closed connection is an error, not a signal).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "platform/SystemErrors.h"
#include "platform/TcpSocket.h"

namespace velunor {

namespace {

class PosixTcpSocket final : public TcpSocket {
 public:
  explicit PosixTcpSocket(int fd) : fd_(fd) {}
  ~PosixTcpSocket() override { close(fd_); }
  PosixTcpSocket(const PosixTcpSocket&) = delete;
  PosixTcpSocket& operator=(const PosixTcpSocket&) = delete;

  bool Send(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd out{fd_, POLLOUT, 0};
        poll(&out, 1, 100);
      } else {
        return false;
      }
    }
    return true;
  }

  std::size_t Receive(std::span<std::uint8_t> into, bool& closed) override {
    for (;;) {
      const ssize_t n = recv(fd_, into.data(), into.size(), MSG_DONTWAIT);
      if (n > 0) return static_cast<std::size_t>(n);
      if (n == 0) {
        closed = true;
        return 0;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) closed = true;
      return 0;
    }
  }

  bool WaitReadable(std::uint32_t timeoutMs) override {
    pollfd watch{fd_, POLLIN, 0};
    const int ready = poll(&watch, 1, static_cast<int>(std::min<std::uint32_t>(timeoutMs, INT_MAX)));
    return ready > 0;
  }

 private:
  int fd_;
};

// One address: a connected socket, or -1 with errno saying why.
int ConnectOne(const addrinfo& address, int timeoutMs) {
  const int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                        address.ai_protocol);
  if (fd < 0) return -1;
  auto fail = [fd](int error) {
    close(fd);
    errno = error;
    return -1;
  };
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) return fail(errno);
    pollfd watch{fd, POLLOUT, 0};
    int ready;
    do {
      ready = poll(&watch, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return fail(ETIMEDOUT);
    int error = 0;
    socklen_t length = sizeof error;
    if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return fail(errno);
    if (error != 0) return fail(error);
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

}  // namespace

std::unique_ptr<TcpSocket> ConnectTcp(const std::string& host, std::uint16_t port,
                                      std::uint32_t timeoutMs, ConnectFailure& failure,
                                      std::string& detail) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (resolved != 0) {
    failure = resolved == EAI_NONAME || resolved == EAI_NODATA || resolved == EAI_FAIL ||
                      resolved == EAI_AGAIN
                  ? ConnectFailure::HostNotFound
                  : ConnectFailure::Other;
    detail = gai_strerror(resolved);
    return nullptr;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int lastError = ECONNREFUSED;
  int fd = -1;
  for (const addrinfo* entry = found; entry != nullptr && fd < 0; entry = entry->ai_next) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      lastError = ETIMEDOUT;
      break;
    }
    fd = ConnectOne(*entry, static_cast<int>(left.count()));
    if (fd < 0) lastError = errno;
  }
  freeaddrinfo(found);
  if (fd >= 0) {
    failure = ConnectFailure::None;
    return std::make_unique<PosixTcpSocket>(fd);
  }
  failure = lastError == ECONNREFUSED ? ConnectFailure::Refused
            : lastError == ETIMEDOUT  ? ConnectFailure::TimedOut
                                      : ConnectFailure::Other;
  detail = SystemErrorText(lastError);
  return nullptr;
}

}  // namespace velunor
