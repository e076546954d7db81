#include "plc/BlockProtocol.h"

#include <algorithm>
#include <optional>

#include "core/Session.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"
#include "plc/SerialLink.h"

namespace velunor {

namespace {

constexpr std::uint32_t kAckAfterEnqMs = 3000;
constexpr std::uint32_t kAckAfterPacketMs = 50;
constexpr std::uint32_t kTurnaroundMs = 1000;
constexpr std::uint32_t kLateEnqMs = 6000;
constexpr std::uint32_t kPacketTypeWaitMs = 50;
constexpr std::uint32_t kPassLimitMs = 1000;
constexpr std::uint32_t kTailWaitMs = 50;
// Once a packet's SOH is in, its bytes are given up only after this long without one.
constexpr std::uint32_t kPacketByteGapMs = 100;
constexpr std::size_t kHeaderRead = 13;
constexpr std::size_t kHeaderTestBytes = 5;
constexpr std::size_t kReceiveBufferSize = 80;
constexpr unsigned kPurgeAll = kPurgeReceive | kPurgeTransmit | kAbortTransmit;
constexpr unsigned kPurgeSend = kPurgeTransmit | kAbortTransmit;

// Labels and texts of the exchange's log lines.
constexpr const char* kSessionKey = "PLCSession";
constexpr const char* kWriteKey = "WRITE";
constexpr const char* kReadKey = "READ";
constexpr const char* kAckText = "06";

const char* const kNoAckToEnq = "No PLC answer! Not received 06 after 05";
const char* const kNoAckToPacket = "Not received 6 after packet";
const char* const kNoAckToEot = "Not received 6 after end of data";
const char* const kNoEnqAfterAck = "Not received 5 after 6 - PLC dont want to send acknowledge";

// The one error of the receive phase: the PLC sent nothing usable in time.
void LogReadTimeout(Session& session) {
  LogEvent(session, EV_ERROR, "Read answer", kReadTimeoutText);
}

void WriteByte(SerialPort* port, std::uint8_t byte) {
  PortWrite(port, std::span<const std::uint8_t>(&byte, 1));
}

// Reads one byte; false when none has arrived.
bool ReadByte(SerialPort* port, std::uint8_t& byte) {
  return PortRead(port, std::span<std::uint8_t>(&byte, 1)) == 1;
}

// Answer bytes go here; what does not fit is dropped. `lastPacketTick` is when the receive
// phase began or the last packet whose header passed arrived. `sound` turns false at the
// first irregularity of the answer.
// `received` counts every answer data byte, stored or dropped, and `passes` the packets
// awaited, so that an answer that never ends is given up.
// `detail` collects the sound packets by their place in the answer; `nextIndex` is the place
// the next packet can take at the earliest.
struct AnswerSink {
  std::uint8_t* data;
  int capacity;
  std::uint32_t lastPacketTick = 0;
  int stored = 0;
  bool sound = true;
  int received = 0;
  int passes = 0;
  ExchangeDetail* detail = nullptr;
  int nextIndex = 0;
  void Put(std::uint8_t byte) {
    ++received;
    if (stored < capacity) data[stored++] = byte;
  }
};

// The longest answer the system can take: the largest program's read-back (two leading
// bytes, 01, the length, the program of a 19,994-byte COD file and its sum).
constexpr int kLongestAnswerBytes = 20000;

// A local PLC's text reply begins within this; a longer one is the line's own delay.
constexpr std::uint32_t kLocalReplyLatencyMs = 30;
constexpr std::uint32_t kLineDelayMarginMs = 50;
constexpr const char* kLineDelayKey = "Line delay";
constexpr const char* kLineDelayFormat =
    "text replies took up to %u ms; a packet's acknowledgement is awaited %u ms instead of %u";

// The wait for a packet's ACK: the protocol's 50 ms, or on a line that has shown a delay of
// its own (a device server across a network, which that wait cannot span) that delay with
// a margin, said once in the log.
std::uint32_t AckAfterPacketWait(Session& session) {
  LinkFields& link = session.state.link;
  if (link.textReplyLatencyMs <= kLocalReplyLatencyMs) return kAckAfterPacketMs;
  const std::uint32_t wait = std::max(kAckAfterPacketMs, link.textReplyLatencyMs + kLineDelayMarginMs);
  if (!link.lineDelayNoted) {
    link.lineDelayNoted = true;
    LogEvent(session, EV_INFO, kLineDelayKey,
             Format(kLineDelayFormat, static_cast<unsigned>(link.textReplyLatencyMs),
                    static_cast<unsigned>(wait), static_cast<unsigned>(kAckAfterPacketMs)));
  }
  return wait;
}

// How long the PLC took to acknowledge, kept for the line's watch.
void NoteAckLatency(Session& session, std::uint32_t sinceTick) {
  LinkFields& link = session.state.link;
  link.plcHeard = true;
  link.blockReplyLatencyMs = std::max(link.blockReplyLatencyMs, session.clock.TickCount() - sinceTick);
}

// True when every packet was acknowledged.
bool SendBlock(Session& session, SerialPort* port, const std::uint8_t* send, int sendCount) {
  const std::uint32_t ackWait = AckAfterPacketWait(session);
  bool allAcked = true;
  int offset = 0;
  int number = 0;
  do {
    const int count = std::min(kPacketDataLimit, sendCount - offset);
    const std::vector<std::uint8_t> packet = BuildPacket(
        static_cast<std::uint8_t>(number & 0xFF),
        std::span<const std::uint8_t>(send + offset, static_cast<std::size_t>(count)));
    PortPurge(port, kPurgeSend);
    PortWrite(port, packet);
    LogEvent(session, EV_SEND, kWriteKey, packet);
    const std::uint32_t sent = session.clock.TickCount();
    WaitForByte(session, port, ackWait);
    std::uint8_t reply = 0;
    // An ACK the line damaged is no ACK.
    if (ReadByte(port, reply) && reply == kAck && !LineDamaged(session, port)) {
      LogEvent(session, EV_RECEIVE, kReadKey, kAckText);
      NoteAckLatency(session, sent);
    } else {
      LogEvent(session, EV_WARNING, kSessionKey, kNoAckToPacket);
      allAcked = false;
    }
    LogEvent(session, EV_INFO, key::kProgress, kNoText, 2);
    offset += count;
    ++number;
  } while (offset < sendCount);
  return allAcked;
}

// What the PLC did with the line handed over: whether any byte came, and whether it turned
// the line round (ACK, then ENQ).
struct Turnaround {
  bool heard = false;
  bool turned = false;
};

Turnaround HandOver(Session& session, SerialPort* port) {
  Turnaround result;
  PortPurge(port, kPurgeSend);
  WriteByte(port, kEot);
  LogEvent(session, EV_SEND, kWriteKey, "04 (End of data) ");
  WaitForByte(session, port, kTurnaroundMs);
  std::uint8_t reply[2] = {0, 0};
  const std::size_t count = PortRead(port, reply);
  LogEvent(session, EV_RECEIVE, kReadKey, std::span<const std::uint8_t>(reply, count));
  result.heard = count > 0;
  bool acked = count >= 1 && reply[0] == kAck;
  bool enquired = count >= 2 && reply[1] == kEnq;
  if (!acked) {
    LogEvent(session, EV_WARNING, kSessionKey, kNoAckToEot);
  }
  if (!enquired) {
    WaitForByte(session, port, kLateEnqMs);
    std::uint8_t late = 0;
    const std::size_t lateCount = PortRead(port, std::span<std::uint8_t>(&late, 1));
    LogEvent(session, EV_RECEIVE, kReadKey, std::span<const std::uint8_t>(&late, lateCount));
    result.heard = result.heard || lateCount > 0;
    enquired = lateCount == 1 && late == kEnq;
    if (!enquired) {
      LogEvent(session, EV_WARNING, kSessionKey, kNoEnqAfterAck);
    }
  }
  // Damage to the PLC's acknowledgements leaves the answer to be judged on its own, but the
  // block counts as taken only on a turnaround that came undamaged.
  if (LineDamaged(session, port)) acked = false;
  result.turned = acked && enquired;
  return result;
}

// One pass of the receive phase as it goes: when it began (its 1000 ms limit runs from
// there), whether reception goes on after it, and the running sum of the packet's bytes
// from its count on, which the check byte brings to 1.
struct ReceivePassState {
  std::uint32_t startTick = 0;
  bool carryOn = true;
  int sum = 0;
};

// The packet a pass receives, once its header has passed: the count of data bytes (a count
// of 128 or more is negative: such a packet carries no data and nothing more of it is
// awaited), how many of its bytes are still to come and how many data bytes it has stored.
// `number` is the packet's number, `exact` whether its complement matched it exactly, and
// `data` every data byte it brought, stored in the answer or not.
struct IncomingPacket {
  int dataCount = 0;
  int missing = 0;
  int stored = 0;
  std::uint8_t number = 0;
  bool exact = false;
  std::vector<std::uint8_t> data;
  void Take(AnswerSink& answer, std::uint8_t byte) {
    answer.Put(byte);
    data.push_back(byte);
    ++stored;
  }
};

// Acknowledges what came before and reads the packet type: the first byte that is not a
// repeated ENQ or a late ACK. When the pass's time runs out first, the time-out is logged, the answer is
// unsound and reception ends after this pass; the type is then the last byte read, if any.
std::optional<std::uint8_t> AwaitPacketType(Session& session, SerialPort* port,
                                            AnswerSink& answer, ReceivePassState& pass) {
  Clock& clock = session.clock;
  PortPurge(port, kPurgeAll);
  ForgetLineFaults(port);
  WriteByte(port, kAck);
  LogEvent(session, EV_SEND, kWriteKey, kAckText);

  pass.startTick = clock.TickCount();
  WaitForByte(session, port, kPacketTypeWaitMs);

  std::optional<std::uint8_t> type;
  for (;;) {
    std::uint8_t byte = 0;
    if (ReadByte(port, byte)) {
      LogEvent(session, EV_RECEIVE, "READ packet type", std::span<const std::uint8_t>(&byte, 1));
      type = byte;
      // A repeated ENQ, or a late ACK of a packet sent before (a PLC with a long scan time
      // acknowledges after the 50 ms the host waits), is no answer packet.
      if (byte != kEnq && byte != kAck) break;
    } else {
      const std::uint32_t elapsed = clock.TickCount() - pass.startTick;
      if (port != nullptr && port->Vanished()) {
        answer.sound = false;
        pass.carryOn = false;
        break;
      }
      if (elapsed < kPassLimitMs) {
        if (port != nullptr) {
          port->WaitReadable(kPassLimitMs - elapsed);
        } else {
          clock.Sleep(kPassLimitMs - elapsed);
        }
      }
    }
    // As in WaitForByte, a byte landing as the time runs out is not taken.
    if (clock.TickCount() - pass.startTick >= kPassLimitMs) {
      LogReadTimeout(session);
      answer.sound = false;
      pass.carryOn = false;
      break;
    }
  }
  return type;
}

// After bytes that made no packet (a damaged type byte or header), the rest of what the PLC
// was sending is let in and dropped before the next ACK, until the line has been quiet for
// kPacketByteGapMs (at most until the pass's limit). Acknowledged in the middle of a
// packet, the PLC would go on to its next one while the host still took this one's bytes
// for packet types, each pass acknowledging again: every packet after it would be lost.
void DropRestOfPacket(Session& session, SerialPort* port, const ReceivePassState& pass) {
  if (port == nullptr) return;
  Clock& clock = session.clock;
  std::uint32_t lastByteTick = clock.TickCount();
  std::vector<std::uint8_t> dropped;
  std::uint8_t chunk[kReceiveBufferSize];
  while (clock.TickCount() - pass.startTick < kPassLimitMs && !port->Vanished()) {
    const std::size_t got = PortRead(port, chunk);
    if (got > 0) {
      dropped.insert(dropped.end(), chunk, chunk + got);
      lastByteTick = clock.TickCount();
      continue;
    }
    const std::uint32_t quiet = clock.TickCount() - lastByteTick;
    if (quiet >= kPacketByteGapMs) break;
    port->WaitReadable(kPacketByteGapMs - quiet);
  }
  if (!dropped.empty()) LogEvent(session, EV_RECEIVE, "READ dropped", dropped);
}

// A line that keeps delivering bytes but no packet (noise, a wrongly wired device) is given
// up as a PLC that stops sending: 1000 ms without a packet ends the reception.
bool ContinueWithoutPacket(Session& session, SerialPort* port, const AnswerSink& answer,
                           const ReceivePassState& pass) {
  if (pass.carryOn) DropRestOfPacket(session, port, pass);
  if (pass.carryOn && session.clock.TickCount() - answer.lastPacketTick >= kPassLimitMs) {
    LogReadTimeout(session);
    return false;
  }
  return pass.carryOn;
}

// Reads the bytes after the SOH, up to 13 of them. A header that comes in pieces (a UART
// without a FIFO, a USB adapter, the segments of a network) is awaited as the packet's
// tail is, until 5 bytes follow the SOH or the line has been quiet for kPacketByteGapMs. True when it passes: 5 bytes at least, and an odd sum of the packet number and its
// complement; then the header's data bytes are taken into the answer.
bool ReceiveHeader(Session& session, SerialPort* port, AnswerSink& answer,
                   ReceivePassState& pass, IncomingPacket& packet) {
  std::uint8_t header[kHeaderRead];
  const std::size_t h = ReadCompleteReply(
      session, port, std::span<std::uint8_t>(header, kHeaderRead),
      [](std::span<const std::uint8_t> got) { return got.size() >= kHeaderTestBytes; }, true,
      kPacketByteGapMs, kPassLimitMs);
  LogEvent(session, EV_RECEIVE, "READ begining ", std::span<const std::uint8_t>(header, h));
  if (h < kHeaderTestBytes || ((header[0] + header[1]) % 2) == 0) {
    LogEvent(session, EV_WARNING, "Header CRC Incorrect",
             "CRC in data packet header  is not correct");
    return false;
  }
  answer.lastPacketTick = session.clock.TickCount();

  packet.dataCount = static_cast<std::int8_t>(header[2]);
  LogEvent(session, EV_DETAIL, "Header CRC Correct. Len=", kNoText, packet.dataCount);
  const int packetLength = packet.dataCount + 4;
  const int limit = std::min(static_cast<int>(h), packetLength);
  for (int k = 2; k < limit; ++k) pass.sum += header[k];
  packet.number = header[0];
  packet.exact = header[0] + header[1] == 255;
  for (int k = 3; k < limit && packet.stored < packet.dataCount; ++k) {
    packet.Take(answer, header[k]);
  }
  packet.missing = std::max(0, packetLength - static_cast<int>(h));
  return true;
}

// The progress of a metered answer (state.report.answerMeterEnd): the share of the bytes
// its length field announces that have come in.
void MeterAnswer(Session& session, const AnswerSink& answer) {
  const ReportFields& report = session.state.report;
  if (answer.stored < 5) return;
  const int total = 5 + (answer.data[3] << 8 | answer.data[4]) + 2;
  const int done = std::min(answer.stored, total);
  const int position =
      report.answerMeterStart + (report.answerMeterEnd - report.answerMeterStart) * done / total;
  // The request's own packets may have moved the bar on already; it never goes back.
  if (position > report.progressPosition) LogEvent(session, EV_INFO, key::kSetProgress, kNoText, position);
}

// Reads the rest of the packet in waits of 50 ms. The pass's limit decided only when the
// packet had to begin: once its SOH is in, its bytes are awaited until the line has been
// quiet for kPacketByteGapMs, however late in the pass the packet began. A PLC that stops
// inside a packet is given up as one that stops between packets: the time-out is logged
// and reception ends after this pass.
void ReceiveTail(Session& session, SerialPort* port, AnswerSink& answer,
                 ReceivePassState& pass, IncomingPacket& packet) {
  Clock& clock = session.clock;
  std::uint8_t buffer[kReceiveBufferSize];
  int tail = 0;
  std::uint32_t lastByteTick = clock.TickCount();
  do {
    LogEvent(session, EV_DETAIL, "Awaiting", kNoText, packet.missing - tail);
    std::uint32_t wait = kTailWaitMs;
    if (tail < packet.missing) {
      const std::uint32_t quiet = clock.TickCount() - lastByteTick;
      wait = quiet < kPacketByteGapMs ? std::min(kTailWaitMs, kPacketByteGapMs - quiet) : 0;
    }
    WaitForByte(session, port, wait);
    const std::size_t want =
        std::min<std::size_t>(static_cast<std::size_t>(packet.missing - tail), kReceiveBufferSize);
    const std::size_t got = want > 0 ? PortRead(port, std::span<std::uint8_t>(buffer, want)) : 0;
    for (std::size_t k = 0; k < got; ++k) {
      pass.sum += buffer[k];
      if (packet.stored < packet.dataCount) packet.Take(answer, buffer[k]);
    }
    tail += static_cast<int>(got);
    if (got > 0) lastByteTick = clock.TickCount();
    LogEvent(session, EV_RECEIVE, "READ tail", std::span<const std::uint8_t>(buffer, got));
    if (session.state.report.answerMeterEnd >= 0) {
      MeterAnswer(session, answer);
    } else {
      LogEvent(session, EV_INFO, key::kProgress, kNoText, 1);
    }
    const bool gone = port != nullptr && port->Vanished();
    if (tail < packet.missing && (gone || clock.TickCount() - lastByteTick >= kPacketByteGapMs)) {
      LogReadTimeout(session);
      pass.carryOn = false;
      break;
    }
  } while (tail < packet.missing);
}

// The check byte brings the packet's sum to 1. The answer stays sound only when it was sound
// before this packet and the packet came whole. True when the packet itself passed.
bool JudgeCheckSum(Session& session, AnswerSink& answer, bool soundBefore,
                   const ReceivePassState& pass) {
  if (pass.sum % 256 == 1) {
    LogEvent(session, EV_DETAIL, "CRC CheckSum Correct", kNoText, 0);
    answer.sound = soundBefore && pass.carryOn;
    return pass.carryOn;
  }
  LogEvent(session, EV_WARNING, "Packet CheckSum is Wrong", kNoText, pass.sum % 256 - 1);
  return false;
}

// A sound packet takes its place in the answer: the first place from the next free one
// whose number it carries. Packets that are not sound are left out, their number perhaps
// damaged, so a gap stays where they were.
void KeepSoundPacket(AnswerSink& answer, IncomingPacket& packet) {
  if (answer.detail == nullptr) return;
  int index = answer.nextIndex;
  while ((index & 0xFF) != packet.number) ++index;
  answer.nextIndex = index + 1;
  answer.detail->packets.push_back({index, std::move(packet.data), true});
}

// One pass of the receive phase: the packet type, the header, the tail and the check sum.
// False when reception ends after it.
bool ReceivePass(Session& session, SerialPort* port, AnswerSink& answer) {
  // An answer longer than the longest program (valid packets and no EOT) is damaged; it
  // is given up before it fills the log.
  if (answer.received > kLongestAnswerBytes || ++answer.passes > kLongestAnswerBytes) {
    LogEvent(session, EV_ERROR, "Read answer", kAnswerTooLongText);
    answer.sound = false;
    return false;
  }
  ReceivePassState pass;
  const std::optional<std::uint8_t> type = AwaitPacketType(session, port, answer, pass);
  // A damaged byte is never taken for what it looks like: the answer is not sound.
  const bool damagedType = LineDamaged(session, port);
  if (damagedType) answer.sound = false;
  if ((type == kEot || type == kSoh) && answer.detail != nullptr) answer.detail->answered = true;
  if (type == kEot) return false;
  const bool soundBefore = answer.sound;
  answer.sound = false;   // until this packet passes both tests
  if (type != kSoh) {
    LogEvent(session, EV_WARNING, "Not a data packet", "expected 04 or [01 xx xx ...] ");
    return ContinueWithoutPacket(session, port, answer, pass);
  }
  IncomingPacket packet;
  if (!ReceiveHeader(session, port, answer, pass, packet)) {
    return ContinueWithoutPacket(session, port, answer, pass);
  }
  ReceiveTail(session, port, answer, pass, packet);
  const bool passed = JudgeCheckSum(session, answer, soundBefore, pass);
  const bool damaged = LineDamaged(session, port);
  if (damaged) answer.sound = false;
  // A number and complement that only add up to an odd sum passed the header test, but a
  // bit of them was changed on the way: the packet's place cannot be trusted.
  if (!packet.exact) answer.sound = false;
  if (passed && packet.exact && !damaged && !damagedType) KeepSoundPacket(answer, packet);
  return pass.carryOn;
}

}  // namespace

std::uint8_t PacketCheckByte(std::span<const std::uint8_t> data) {
  unsigned sum = static_cast<unsigned>(data.size());
  for (std::uint8_t byte : data) sum += byte;
  return static_cast<std::uint8_t>((1u - sum) & 0xFFu);
}

std::vector<std::uint8_t> BuildPacket(std::uint8_t number, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> packet;
  packet.reserve(data.size() + 5);
  packet.push_back(kSoh);
  packet.push_back(number);
  packet.push_back(static_cast<std::uint8_t>(255 - number));
  packet.push_back(static_cast<std::uint8_t>(data.size()));
  packet.insert(packet.end(), data.begin(), data.end());
  packet.push_back(PacketCheckByte(data));
  return packet;
}

bool LineGivenUp(const Session& session) { return !session.state.link.lineLostText.empty(); }

namespace {

constexpr const char* kLineLostKey = "Line given up";

// The longest any reply of the PLC has taken, text or block.
std::uint32_t SlowestReplyMs(const LinkFields& link) {
  return std::max(link.textReplyLatencyMs, link.blockReplyLatencyMs);
}

void GiveUpLine(Session& session, const std::string& why) {
  LinkFields& link = session.state.link;
  link.lineLostText = "No communication with PLC on " + link.portName + ": " + why;
  LogEvent(session, EV_ERROR, kLineLostKey, link.lineLostText);
}

// After an exchange: a PLC that was heard and now leaves exchanges unanswered gives the line
// up. (A reply later than the text commands' late-reply limit is never taken at all, so a
// line that slow already fails its greeting.)
void WatchLine(Session& session, bool answered) {
  LinkFields& link = session.state.link;
  if (LineGivenUp(session)) return;
  const std::uint32_t slowest = SlowestReplyMs(link);
  if (answered) {
    link.plcHeard = true;
    link.unansweredExchanges = 0;
    return;
  }
  if (!link.plcHeard) return;
  if (++link.unansweredExchanges < kUnansweredLimit) return;
  GiveUpLine(session, Format("it left %d block exchanges in a row unanswered; its replies had "
                             "taken up to %u ms", link.unansweredExchanges,
                             static_cast<unsigned>(slowest)));
}

}  // namespace

int PLCSession(Session& session, SerialPort* port, const std::uint8_t* send, int sendCount,
               std::uint8_t* answer, int capacity, bool* answerSound, ExchangeDetail* detail) {
  if (send == nullptr) sendCount = 0;
  sendCount = std::max(0, sendCount);
  ExchangeDetail local;
  ExchangeDetail& result = detail != nullptr ? *detail : local;
  result = ExchangeDetail{};
  if (answerSound) *answerSound = false;
  LogEvent(session, EV_INFO, kSessionKey,
           std::span<const std::uint8_t>(send, static_cast<std::size_t>(sendCount)));
  if (LineGivenUp(session)) {
    LogEvent(session, EV_INFO, kLineLostKey, "nothing sent");
    return 0;
  }

  PortPurge(port, kPurgeAll);
  ForgetLineFaults(port);
  WriteByte(port, kEnq);
  LogEvent(session, EV_SEND, kWriteKey, "5");
  const std::uint32_t enquired = session.clock.TickCount();
  WaitForByte(session, port, kAckAfterEnqMs);
  std::uint8_t reply = 0;
  bool enqAcked = false;
  if (ReadByte(port, reply) && reply == kAck && !LineDamaged(session, port)) {
    LogEvent(session, EV_RECEIVE, kReadKey, kAckText);
    NoteAckLatency(session, enquired);
    enqAcked = true;
  } else {
    LogEvent(session, EV_WARNING, kSessionKey, kNoAckToEnq);
  }

  const bool packetsAcked = SendBlock(session, port, send, sendCount);
  const Turnaround turnaround = HandOver(session, port);
  result.blockTaken = enqAcked && packetsAcked && turnaround.turned;
  result.answered = turnaround.heard;

  AnswerSink sink{answer, answer == nullptr ? 0 : std::max(0, capacity),
                  session.clock.TickCount()};
  sink.detail = &result;
  while (ReceivePass(session, port, sink)) {
  }
  if (answerSound) *answerSound = sink.sound;
  WatchLine(session, result.answered);
  return sink.stored;
}

}  // namespace velunor
