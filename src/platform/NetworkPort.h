// src/platform/NetworkPort.h
//
// The serial line of a device server reached over TCP, behind the same SerialPort as a
// local device; the system's part is only the TcpSocket under it, so one implementation
// serves every platform.
//
// A raw port (socket://) passes bytes both ways unchanged: the server must hold the line at
// 9600 8E1 itself, and SetBreak does nothing, since a raw stream cannot carry a break.
//
// An RFC 2217 port speaks telnet with the COM port control option. Negotiate offers the
// option, binary transmission both ways and suppressed go-ahead, then sets 9600 baud, 8 data
// bits, even parity and 1 stop bit and checks each answer of the server; it fails only when
// the server refuses the option or never takes it up, and notes what the server did not
// confirm (even parity above all). It also purges both buffers once and notes a server that
// does not answer. After that every telnet byte that arrives is consumed here (answers,
// option requests, line and modem state notifications): BytesWaiting, Read and WaitReadable
// count data bytes only, a received IAC IAC is one 255 and every written 255 is doubled.
// SetBreak is SET-CONTROL break on / off, Purge is PURGE-DATA (1 receive, 2 transmit, 3
// both); after a receive purge that the server answers, the data that was already on its
// way before the answer is dropped too, as the local line's purge drops what it holds (a
// second at most, so a late answer cannot silence the line). A NOTIFY-LINESTATE with a
// parity, framing or overrun bit is a line fault (TakeLineFaults).
//
// A connection the server closed or reset, or that can no longer be written, is a port
// that went away: Vanished is true and every wait returns at once; the data bytes that
// came before the end can still be read.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/NetworkPortName.h"
#include "core/Result.h"
#include "core/SerialPort.h"
#include "core/TelnetCodec.h"
#include "platform/TcpSocket.h"

namespace velunor {

class NetworkPort final : public SerialPort {
 public:
  NetworkPort(std::unique_ptr<TcpSocket> socket, NetworkPortKind kind);

  // RFC 2217 only (see above), each wait at most `timeoutMs`. Refused: why the port cannot
  // be used. Done: its note holds what the server did not confirm, or is empty.
  Result Negotiate(std::uint32_t timeoutMs);

  void Write(std::span<const std::uint8_t> bytes) override;
  std::size_t Read(std::span<std::uint8_t> into) override;
  std::size_t BytesWaiting() override;
  bool WaitReadable(std::uint32_t timeoutMs) override;
  void Purge(unsigned what) override;
  void SetBreak(bool on) override;
  unsigned TakeLineFaults() override;
  bool Vanished() override { return gone_; }

 private:
  using SteadyClock = std::chrono::steady_clock;

  void Pump();
  void Handle(const TelnetCommand& command);
  void HandleComPort(const std::vector<std::uint8_t>& payload);
  void SendControl(const std::vector<std::uint8_t>& bytes);
  // Waits until `done` holds, the port went away or the time is up; true when it holds.
  template <typename Done>
  bool AwaitUntil(std::uint32_t timeoutMs, Done done);
  std::optional<std::vector<std::uint8_t>>& Answer(std::uint8_t subcommand);

  std::unique_ptr<TcpSocket> socket_;
  bool telnet_;
  bool gone_ = false;
  TelnetDecoder decoder_;
  std::deque<std::uint8_t> pending_;
  unsigned faults_ = 0;
  std::array<bool, 256> willSent_{};
  std::array<bool, 256> doSent_{};
  bool comPortAccepted_ = false;
  bool comPortRefused_ = false;
  // The latest answer of the server to each COM port subcommand (indexed by subcommand).
  std::array<std::optional<std::vector<std::uint8_t>>, 16> answers_;
  bool purgeAnswered_ = false;        // the server answered the purge of Negotiate
  bool dropUntilPurgeAnswer_ = false;
  SteadyClock::time_point purgeSent_;
};

}  // namespace velunor
