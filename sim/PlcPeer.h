// sim/PlcPeer.h
//
// PlcPeer is the simulated instrument PLC as a plain state machine. The host hands it bytes
// at a time (microseconds on the caller's clock) through Receive; each byte reaches the PLC
// only after its time on the wire (9600 baud, 11 bits a byte), queued behind the bytes the
// host handed over before. What it sends goes onto its own wire the same way, one byte
// after the other, and lands at the host as `line` says (sim/LineModel.h: the whole reply
// at once, each byte, a 16550's FIFO or a USB adapter's chunks). With pacing off, bytes
// reach either side at once. SimLink drives it on a SimClock; velunor-plc-sim drives it on
// the real clock. It speaks:
//   text commands: "CR\r" -> "CC\r\n", "CQ\r" -> "CF\r\n", "RD DM%d\r" -> "%05u\r\n",
//     "RD %d\r" (a relay) -> "1\r\n" / "0\r\n", "RD T48\r" -> "%d,%05u,%05u\r\n"
//     (contact, current value, preset), anything else -> "E1\r\n";
//   the block protocol on the PLC's side (ACK after ENQ and after each good packet, ACK and
//     ENQ after EOT, its answer in packets of at most 64 bytes each waiting for the host's
//     ACK, then EOT);
//   block commands: 00 00 stop, 00 01 start (runs the program's constant loads), 30 01
//     program write (answered 30 00 when length, checksum and the stopped state are right,
//     else 30 01), 32 01 program read (two leading bytes, 01, N-1 high/low, the program, the
//     16-bit sum); any other block gets the short answer {first byte, 00}.
// After a block answer it stays in block mode, as the real PLC does: text bytes are ignored
// until the host sends a break (blockModeUntilBreak; off, as velunor-plc-sim runs it on a
// pseudo-terminal that carries no break, the text that follows an answer returns it to text
// mode by itself). Every byte it sends can be held back by a reply
// latency of its own (latencyMs), the scan time of a slower PLC, text and block alike.
// A block exchange the host leaves (its packets, or its ACKs of the PLC's, stop coming for
// longer than a host ever pauses there) is given up: the next bytes are taken as outside one.
// Tests reach the memory directly and script raw answers and faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/LineModel.h"

namespace velunor {

struct PlcFaults {
  bool silent = false;          // answers nothing at all
  bool refuseProgram = false;   // answers every program write with 30 01
  bool noRestart = false;       // after a start, answers "CR\r" with "CF\r\n"
  bool badChecksum = false;     // its answer packets carry a wrong check byte
  int dropAck = 0;              // no ACK for the K-th packet it receives (from 1; 0: none)
  int split = 0;                // replies delivered in pieces of this many bytes (0: whole)
  std::set<int> dmError;        // DM words answered with "E1\r\n"
  std::set<long> damageSent;    // the n-th bytes it sends (from 1) go out damaged
  // A program write is accepted (30 00) but stored with the byte at this COD file offset
  // (1: the program's first byte) changed; 0: none. An offset beyond the program changes
  // nothing.
  int alterProgram = 0;
  // Falls silent for good once it has sent this many bytes (from 1; 0: never), in the middle
  // of a reply or a packet as it comes: nothing more is sent or heard.
  long silentAfterSent = 0;
};

// Parses one fault as the command line names it: "silent", "refuse-program",
// "no-restart", "bad-checksum", "drop-ack=K", "split=N", "dm-error=N", "damage-sent=N", "alter-program=OFFSET".
bool ParsePlcFault(std::string_view faultText, PlcFaults& faults, std::string& error);

// Line noise: every byte, either way, has one random bit flipped with the chance `rate`,
// the same seed giving the same noise. The PLC's receiver checks parity as the host's does,
// so a byte that reached it damaged is never a command or data to it: a text line holding
// one is no command, a packet holding one is not acknowledged. Towards the host a damaged
// byte arrives with its bit flipped; with `parityMarks` every byte is handed over as a
// driver with PARMRK delivers it (a damaged byte after FF 00, a good FF doubled).
struct LineNoise {
  double rate = 0.0;
  std::uint64_t seed = 1;
  bool parityMarks = false;
};

// "RATE" or "RATE:SEED": a rate from 0 to 1, a seed of decimal digits.
bool ParseLineNoise(std::string_view text, LineNoise& noise);

// Bytes the PLC sends after a delay of its own (on top of waiting for the line).
struct RawChunk {
  std::uint32_t delayMs = 0;
  std::vector<std::uint8_t> bytes;
};
using RawBurst = std::vector<RawChunk>;

// A scripted answer to one block exchange, in place of the PLC's own: what it sends when
// the host's EOT arrives (normally ACK ENQ), and what it sends on each following host
// ACK, in order (nothing once the list is used up).
struct RawAnswer {
  RawBurst onEot = {{0, {0x06, 0x05}}};
  std::vector<RawBurst> onAck;
};

class PlcPeer {
 public:
  // 11 bits a byte at 9600 baud, in microseconds (1145.83...).
  static constexpr double kByteMicros = 11.0 * 1e6 / 9600.0;

  explicit PlcPeer(bool pacing = true, LineModel line = LineModel::Packet)
      : pacing_(pacing), toHost_(line) {}

  // Line events: bytes the host handed to the line at atUs, a break.
  void Receive(std::uint64_t atUs, std::span<const std::uint8_t> bytes);
  void Break(std::uint64_t atUs);

  // What lands at the host, in time order.
  bool NextDeliveryTime(std::uint64_t& atUs) const;
  std::vector<std::uint8_t> TakeDelivered(std::uint64_t nowUs);   // all due by nowUs
  void DropDelivered(std::uint64_t nowUs);

  // The noise on the line from now on; the generator starts again from its seed.
  void SetNoise(const LineNoise& noise);
  const LineNoise& noise() const { return noise_; }
  int damagedBytes = 0;   // bytes the noise has damaged so far, both ways
  // Damage chosen by a test: the n-th byte the PLC sends, or receives, from now on
  // (counting from 1) has its lowest bit flipped, as noise would.
  void DamageSentByte(long n) { damageSent_.insert(sentCount_ + n); }
  void DamageReceivedByte(long n) { damageReceived_.insert(receivedCount_ + n); }
  // A line that loses chosen bytes: a host write of exactly `bytes` (one packet, one text
  // command) never reaches the PLC, the next `times` times it is written (-1: every time).
  void LoseHostWrite(std::vector<std::uint8_t> bytes, int times) {
    lostWrite_ = std::move(bytes);
    lostWriteTimes_ = times;
  }
  int lostWrites = 0;   // host writes lost so far
  long bytesSent() const { return sentCount_; }   // every byte it has sent so far
  // Text commands answered "E1\r\n" in place of the PLC's own reply, each once per entry
  // (the command's line without its carriage return, such as "RD 3105").
  std::multiset<std::string> errorOnce;

  LineModel line() const { return toHost_.model(); }
  void SetLine(LineModel model) { toHost_.SetModel(model); }

  // Memory and program.
  void LoadCod(std::span<const std::uint8_t> cod);   // the program is cod[1 ..]
  std::vector<std::uint8_t> CodFile() const;        // 0x02, then the program
  void Start();                                     // constant loads, running
  void RunConstantLoads();
  std::uint16_t Dm(int dm) const;
  bool Relay(int relay) const;

  std::vector<std::uint8_t> program;   // the program bytes (a COD file without byte 0)
  bool hasProgram = false;
  std::map<int, std::uint16_t> dm;
  std::map<int, bool> relays;
  std::uint16_t t48Preset = 0;
  bool t48Contact = false;
  bool running = true;
  int programWrites = 0;
  PlcFaults faults;
  std::uint32_t latencyMs = 0;        // every reply sent this much later
  bool blockModeUntilBreak = true;    // after a block answer, text waits for a break

  // Scripting for tests.
  void AnswerNextBlockWith(RawAnswer answer) { rawAnswers_.push_back(std::move(answer)); }
  void AnswerWithRawPacket(std::vector<std::uint8_t> afterSoh);   // SOH + bytes, then EOT
  void SkipAckToNextEnq() { skipEnqAcks_++; }
  // The next text commands are answered with these texts in order, in place of the PLC's
  // own replies; an empty text is no reply at all.
  void ScriptTextReplies(const std::vector<std::string>& replies) {
    textReplies_.insert(textReplies_.end(), replies.begin(), replies.end());
  }

  // Called after every accepted program write and every start (the tool writes its dump).
  std::function<void()> onProgramChanged;

  // What it has seen: every block payload received, in order.
  std::vector<std::vector<std::uint8_t>> blocksReceived;
  int breaks = 0;
  int abandonedExchanges = 0;

  // How long the host may be quiet on its turn inside an exchange: after the PLC's ACK of
  // its packet (it sends the next as soon as the ACK is in), and after a packet the PLC sent
  // (it reads one within its 1000 ms pass). The first spans a host behind a device server
  // across a network, whose next packet comes a round trip (up to 2 x 110 ms) after the ACK
  // left. A host that comes back sooner than the first is given it up by its greeting,
  // which takes longer.
  static constexpr std::uint64_t kHostGoneInBlockUs = 400000;
  static constexpr std::uint64_t kHostGoneAfterPacketUs = 2000000;

 private:
  enum class Mode { Text, BlockReceive, BlockSend, BlockIdle };

  void Byte(std::uint64_t atUs, std::uint8_t byte, bool damaged);
  void AbandonQuietExchange(std::uint64_t atUs);
  void TextByte(std::uint64_t atUs, std::uint8_t byte);
  bool Damage(std::uint8_t& byte, bool chosen);   // flips one bit, true when it did
  std::uint64_t NextRandom();
  void TextCommand(std::uint64_t atUs, const std::string& line);
  void BeginBlock(std::uint64_t atUs);
  void PacketComplete(std::uint64_t atUs);
  void EndOfBlock(std::uint64_t atUs);
  void HostAck(std::uint64_t atUs);
  std::vector<std::uint8_t> Answer(const std::vector<std::uint8_t>& block);
  void Send(std::uint64_t atUs, std::span<const std::uint8_t> bytes, std::uint32_t delayMs = 0);
  void SendText(std::uint64_t atUs, const std::string& text);
  void SendBurst(std::uint64_t atUs, const RawBurst& burst);

  bool pacing_;
  Mode mode_ = Mode::Text;
  std::string line_;
  std::vector<std::uint8_t> packet_;
  std::vector<std::uint8_t> block_;
  int blockPackets_ = 0;
  int packetsReceived_ = 0;
  std::vector<std::uint8_t> answer_;
  std::size_t answerOffset_ = 0;
  int answerNumber_ = 0;
  bool rawActive_ = false;
  RawAnswer raw_;
  std::size_t rawAckIndex_ = 0;
  std::deque<RawAnswer> rawAnswers_;
  int skipEnqAcks_ = 0;
  std::deque<std::string> textReplies_;
  bool started_ = false;
  std::uint64_t lineFreeUs_ = 0;       // the PLC's wire is busy until then
  std::uint64_t hostLineFreeUs_ = 0;   // the host's wire is busy until then
  std::uint64_t lastTurnUs_ = 0;       // when the exchange last took a byte of the host
  std::uint64_t lastSentUs_ = 0;       // when the PLC's last byte left its wire
  std::uint64_t pieces_ = 0;
  DeliveryLine toHost_;
  LineNoise noise_;
  std::uint64_t random_ = 0;
  bool packetDamaged_ = false;
  std::set<long> damageSent_, damageReceived_;
  std::vector<std::uint8_t> lostWrite_;
  int lostWriteTimes_ = 0;
  long sentCount_ = 0, receivedCount_ = 0;
  bool resyncing_ = false;
  std::uint64_t lastReceivedUs_ = 0;
};

}  // namespace velunor
