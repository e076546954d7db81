// src/plc/BlockProtocol.h
//
// The framed block protocol. One PLCSession call is one whole exchange: ENQ and its ACK,
// the block cut into numbered packets of at most 64 data bytes (each waiting 50 ms for its
// ACK), EOT and the PLC's ACK + ENQ turnaround, then the PLC's answer packets, each
// acknowledged, until its EOT. Nothing is ever resent and no irregularity stops the
// exchange: each is logged and the caller judges the answer. The receive side stores at
// most `capacity` answer bytes (the rest is read and dropped) and always ends: a PLC that
// falls silent before a packet is given up 1000 ms after the pass began, one that stops
// inside a packet after 100 ms without a byte, and an answer longer than the largest
// program's read-back (20,000 data bytes, or as many packets) as damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/SerialPort.h"

namespace velunor {

struct Session;

inline constexpr std::uint8_t kSoh = 0x01;
inline constexpr std::uint8_t kEot = 0x04;
inline constexpr std::uint8_t kEnq = 0x05;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr int kPacketDataLimit = 64;

// The label under which callers log the answer of a block exchange.
inline constexpr const char* kBlockResultKey = "Result";

// The text of the level-0 event "Read answer" that gives up a silent PLC.
inline constexpr const char* kReadTimeoutText = "PLC read timeout!";
// The text of the level-0 event "Read answer" that gives up an answer that does not end.
inline constexpr const char* kAnswerTooLongText = "PLC answer longer than any program!";

// Returns the number of answer data bytes stored in answer[0 .. capacity-1]. When given,
// `answerSound` is set to whether the answer can be trusted: every packet passed the header
// and check-byte tests, no other bytes came in their place, the line's own checks found no
// damaged byte in it, and the PLC ended it with EOT.
int PLCSession(Session& session, SerialPort* port, const std::uint8_t* send, int sendCount,
               std::uint8_t* answer, int capacity, bool* answerSound = nullptr);

// The check byte that makes count + data + check add up to 1 modulo 256.
std::uint8_t PacketCheckByte(std::span<const std::uint8_t> data);

// SOH, number, 255 - number, count, data, check byte (data at most 255 bytes).
std::vector<std::uint8_t> BuildPacket(std::uint8_t number, std::span<const std::uint8_t> data);

}  // namespace velunor
