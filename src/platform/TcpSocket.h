// src/platform/TcpSocket.h
//
// One connected TCP stream, the thin layer under the network serial port that each system
// implements in its own file (posix/PosixTcpSocket.cpp with BSD sockets, win32/
// Win32TcpSocket.cpp with Winsock). ConnectTcp resolves the host (IPv4 and IPv6), tries its
// addresses in turn within `timeoutMs` in all, and gives a socket with TCP_NODELAY on (a
// host's single bytes, such as an ACK, leave at once), or nothing and what went wrong.
// Receive never blocks; a peer that closed or reset the connection makes `closed` true.
// Send writes everything or reports the connection gone. WaitReadable returns once bytes
// (or the connection's end) can be received, or when the time is up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace velunor {

class TcpSocket {
 public:
  virtual ~TcpSocket() = default;
  virtual bool Send(std::span<const std::uint8_t> bytes) = 0;
  virtual std::size_t Receive(std::span<std::uint8_t> into, bool& closed) = 0;
  virtual bool WaitReadable(std::uint32_t timeoutMs) = 0;
};

enum class ConnectFailure { None, Refused, TimedOut, HostNotFound, Other };

// `detail` is the system's text for an Other failure.
std::unique_ptr<TcpSocket> ConnectTcp(const std::string& host, std::uint16_t port,
                                      std::uint32_t timeoutMs, ConnectFailure& failure,
                                      std::string& detail);

}  // namespace velunor
