// The TCP stream of the network port on Windows: Winsock 2. Each socket holds its own
// WSAStartup and gives it back with WSACleanup when it closes (Winsock counts them), so
// nothing of ours is process-wide. getaddrinfo for the host, a non-blocking connect per
// address awaited with select, TCP_NODELAY; reads and waits are non-blocking recv and select.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>

#include "platform/SystemErrors.h"
#include "platform/TcpSocket.h"

namespace velunor {

namespace {

// Winsock started for as long as this object lives.
class WinsockUse {
 public:
  WinsockUse() {
    WSADATA data{};
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockUse() {
    if (started_) WSACleanup();
  }
  WinsockUse(const WinsockUse&) = delete;
  WinsockUse& operator=(const WinsockUse&) = delete;
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

timeval TimeoutOf(std::uint32_t ms) {
  timeval tv{};
  tv.tv_sec = static_cast<long>(ms / 1000);
  tv.tv_usec = static_cast<long>((ms % 1000) * 1000);
  return tv;
}

class Win32TcpSocket final : public TcpSocket {
 public:
  Win32TcpSocket(std::unique_ptr<WinsockUse> winsock, SOCKET socket)
      : winsock_(std::move(winsock)), socket_(socket) {}
  ~Win32TcpSocket() override { closesocket(socket_); }
  Win32TcpSocket(const Win32TcpSocket&) = delete;
  Win32TcpSocket& operator=(const Win32TcpSocket&) = delete;

  bool Send(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const int want = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 65536));
      const int n = send(socket_, reinterpret_cast<const char*>(bytes.data() + done), want, 0);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
        fd_set out;
        FD_ZERO(&out);
        FD_SET(socket_, &out);
        timeval tv = TimeoutOf(100);
        select(0, nullptr, &out, nullptr, &tv);
      } else {
        return false;
      }
    }
    return true;
  }

  std::size_t Receive(std::span<std::uint8_t> into, bool& closed) override {
    const int want = static_cast<int>(std::min<std::size_t>(into.size(), 65536));
    const int n = recv(socket_, reinterpret_cast<char*>(into.data()), want, 0);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) closed = true;
    return 0;
  }

  bool WaitReadable(std::uint32_t timeoutMs) override {
    fd_set in;
    FD_ZERO(&in);
    FD_SET(socket_, &in);
    timeval tv = TimeoutOf(timeoutMs);
    return select(0, &in, nullptr, nullptr, &tv) > 0;
  }

 private:
  std::unique_ptr<WinsockUse> winsock_;
  SOCKET socket_;
};

// One address: a connected, non-blocking socket, or INVALID_SOCKET with `error` set.
SOCKET ConnectOne(const addrinfo& address, std::uint32_t timeoutMs, int& error) {
  SOCKET s = socket(address.ai_family, address.ai_socktype, address.ai_protocol);
  if (s == INVALID_SOCKET) {
    error = WSAGetLastError();
    return INVALID_SOCKET;
  }
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  if (connect(s, address.ai_addr, static_cast<int>(address.ai_addrlen)) == SOCKET_ERROR) {
    const int started = WSAGetLastError();
    if (started != WSAEWOULDBLOCK) {
      closesocket(s);
      error = started;
      return INVALID_SOCKET;
    }
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval tv = TimeoutOf(timeoutMs);
    const int ready = select(0, nullptr, &writable, &failed, &tv);
    if (ready == 0) {
      closesocket(s);
      error = WSAETIMEDOUT;
      return INVALID_SOCKET;
    }
    int soError = 0;
    int length = sizeof soError;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length);
    if (ready == SOCKET_ERROR || FD_ISSET(s, &failed) || soError != 0) {
      closesocket(s);
      error = soError != 0 ? soError : WSAECONNREFUSED;
      return INVALID_SOCKET;
    }
  }
  const BOOL on = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return s;
}

}  // namespace

std::unique_ptr<TcpSocket> ConnectTcp(const std::string& host, std::uint16_t port,
                                      std::uint32_t timeoutMs, ConnectFailure& failure,
                                      std::string& detail) {
  auto winsock = std::make_unique<WinsockUse>();
  if (!winsock->started()) {
    failure = ConnectFailure::Other;
    detail = "the network is not available (WSAStartup failed)";
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (resolved != 0) {
    failure = resolved == WSAHOST_NOT_FOUND || resolved == WSANO_DATA || resolved == WSATRY_AGAIN
                  ? ConnectFailure::HostNotFound
                  : ConnectFailure::Other;
    detail = SystemErrorText(static_cast<SystemErrorCode>(resolved));
    return nullptr;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int lastError = WSAECONNREFUSED;
  SOCKET connected = INVALID_SOCKET;
  for (const addrinfo* entry = found; entry != nullptr && connected == INVALID_SOCKET;
       entry = entry->ai_next) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      lastError = WSAETIMEDOUT;
      break;
    }
    connected = ConnectOne(*entry, static_cast<std::uint32_t>(left.count()), lastError);
  }
  freeaddrinfo(found);
  if (connected != INVALID_SOCKET) {
    failure = ConnectFailure::None;
    return std::make_unique<Win32TcpSocket>(std::move(winsock), connected);
  }
  failure = lastError == WSAECONNREFUSED ? ConnectFailure::Refused
            : lastError == WSAETIMEDOUT  ? ConnectFailure::TimedOut
                                         : ConnectFailure::Other;
  detail = SystemErrorText(static_cast<SystemErrorCode>(lastError));
  return nullptr;
}

}  // namespace velunor
