// src/plc/SerialLink.h
//
// The PLC link's use of the one serial port: opening it by name with the PLC's line
// settings, waiting for a received byte with a time-out, the break pulse, and the raw
// operations the text commands and the block protocol are built from. Every operation
// accepts the invalid handle (a null port) and then does nothing: writes send nothing,
// reads give no bytes, and WaitForByte waits its full time-out on the session's clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/SerialPort.h"

namespace velunor {

struct Session;

// Opens the port of that name, as written, through session.ports. Logs "COM port" first; on
// failure the opener's reason as "Open COM port error" (level 2), then "Cannot Open %s!"
// (level 0). An opened port has no text reply on its way (plc/TextCommands.h).
std::unique_ptr<SerialPort> PLCOpenComport(Session& session, const std::string& name);

// True as soon as a received byte waits; false after timeoutMs without one, logging
// "WaitForByte()" / "TIMEOUT" at level 2, and false at once, unlogged, on a port that has
// gone. A byte arriving later stays for the next read.
bool WaitForByte(Session& session, SerialPort* port, std::uint32_t timeoutMs);

// Pause, break on, hold, break off, pause.
void BreakPulse(Session& session, SerialPort* port, std::uint32_t beforeMs,
                std::uint32_t breakMs, std::uint32_t afterMs);

// A reply in pieces is whole once `complete` says so; until then the next piece is awaited
// for a quiet gap long enough to cover a USB adapter's latency timer (16 ms), counted from
// the last piece, and no longer than kReplyPiecesLimitMs after the first read.
inline constexpr std::uint32_t kQuietGapMs = 20;
inline constexpr std::uint32_t kReplyPiecesLimitMs = 100;
using ReplyComplete = std::function<bool(std::span<const std::uint8_t> received)>;

// Reads what has arrived into `into`, then, while it is not complete and `into` has room,
// the pieces that follow within the quiet gap. When nothing has arrived the read ends at
// once unless `awaitFirst` (the caller has just seen the byte that announces the reply).
// Bytes already there are never waited for: a reply that arrived whole costs no time. A
// caller whose reply's bytes may come further apart gives its own gap and limit.
std::size_t ReadCompleteReply(Session& session, SerialPort* port, std::span<std::uint8_t> into,
                              const ReplyComplete& complete, bool awaitFirst = false,
                              std::uint32_t quietGapMs = kQuietGapMs,
                              std::uint32_t piecesLimitMs = kReplyPiecesLimitMs);

// A text reply is complete once it ends in CR LF.
bool EndsInCrLf(std::span<const std::uint8_t> received);

// Takes the line faults the port has seen since the last look (SerialPort::TakeLineFaults)
// and logs each kind as a warning under "Line": "parity error", "framing error", "receive
// overrun". True when there was one: what was received meanwhile must count as not
// received. Forget drops them unlogged (bytes about to be purged).
bool LineDamaged(Session& session, SerialPort* port);
void ForgetLineFaults(SerialPort* port);

// The names of the line faults, as the log gives them.
inline constexpr const char* kParityErrorText = "parity error";
inline constexpr const char* kFramingErrorText = "framing error";
inline constexpr const char* kReceiveOverrunText = "receive overrun";

// True when the session's port has gone (SerialPort::Vanished).
bool PortVanished(const Session& session);
// "The serial port <name> went away".
std::string PortWentAwayText(const std::string& portName);

void PortWrite(SerialPort* port, std::span<const std::uint8_t> bytes);
std::size_t PortRead(SerialPort* port, std::span<std::uint8_t> into);   // 0 on null port
void PortPurge(SerialPort* port, unsigned flags);

// Closes the port (resets state.link.portHandle to the invalid handle).
void ClosePort(Session& session);

}  // namespace velunor
