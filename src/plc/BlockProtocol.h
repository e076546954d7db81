// src/plc/BlockProtocol.h
//
// The framed block protocol. One PLCSession call is one whole exchange: ENQ and its ACK,
// the block cut into numbered packets of at most 64 data bytes (each waiting 50 ms for its
// ACK), EOT and the PLC's ACK + ENQ turnaround, then the PLC's answer packets, each
// acknowledged, until its EOT. Nothing is ever resent and no irregularity stops the
// exchange: each is logged and the caller judges the answer (ExchangeDetail says what the
// PLC took and which packets came sound). The receive side stores at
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

// One answer packet whose header passed: its place in the answer (from 0, told by its
// number, so a packet lost on the way leaves a gap), its data bytes, and whether it can be
// trusted: it came whole, its number and complement add up to 255, its check byte is right
// and the line's own checks found no damaged byte in it.
struct AnswerPacket {
  int index = 0;
  std::vector<std::uint8_t> data;
  bool sound = false;
};

// What one exchange showed beyond its answer's bytes.
struct ExchangeDetail {
  // The PLC took the block: it acknowledged the ENQ and every packet, then turned the line
  // round with ACK and ENQ. An answer alone proves nothing: the PLC answers an empty block too.
  bool blockTaken = false;
  // Something came after the EOT: the turnaround, a packet or the answer's EOT.
  bool answered = false;
  std::vector<AnswerPacket> packets;   // in the order they came; only sound ones are kept
};

// Returns the number of answer data bytes stored in answer[0 .. capacity-1]. When given,
// `answerSound` is set to whether the answer can be trusted: every packet passed the header
// and check-byte tests, no other bytes came in their place, the line's own checks found no
// damaged byte in it, and the PLC ended it with EOT. `detail`, when given, is filled in.
// On a line given up (LineGivenUp) nothing is sent and nothing is awaited.
int PLCSession(Session& session, SerialPort* port, const std::uint8_t* send, int sendCount,
               std::uint8_t* answer, int capacity, bool* answerSound = nullptr,
               ExchangeDetail* detail = nullptr);

// The watch on a line that cannot carry the block protocol. Once the PLC has been heard,
// kUnansweredLimit exchanges in a row that it left unanswered (nothing at all after the
// EOT) give the line up: the reason, which names the slowest reply seen, is kept in
// state.link.lineLostText and logged once at level 0, and every later exchange of the run is
// skipped. The caller ends the run with it.
inline constexpr int kUnansweredLimit = 2;
bool LineGivenUp(const Session& session);

// The check byte that makes count + data + check add up to 1 modulo 256.
std::uint8_t PacketCheckByte(std::span<const std::uint8_t> data);

// SOH, number, 255 - number, count, data, check byte (data at most 255 bytes).
std::vector<std::uint8_t> BuildPacket(std::uint8_t number, std::span<const std::uint8_t> data);

}  // namespace velunor
