#include "sim/PlcPeer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "core/ParityMarks.h"
#include "plc/BlockProtocol.h"

namespace velunor {

namespace {

constexpr std::size_t kLineLimit = 64;
constexpr std::size_t kAnswerPacketLimit = 64;
constexpr int kConstantLoadDmCount = 256;   // the load pattern names a DM word modulo 256
constexpr int kSerialDm = 109;
constexpr int kOldSerialDm = 9;
constexpr int kRelayWord3000Dm = 100;
constexpr int kFirstRelay3000 = 3000;
constexpr int kFirstRelay3100 = 3100;
constexpr std::uint64_t kResyncQuietUs = 5000;   // over four characters without a byte

// A number of 1 to 5 decimal digits and nothing else.
bool ParseSmallNumber(std::string_view text, int& value) {
  // Five digits keep the value at 99999 or less, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 5) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool ParsePositive(std::string_view text, int& value) {
  if (!ParseSmallNumber(text, value)) return false;
  return true;
}

// Reads high byte first; the caller must make sure that index + 1 is inside the data.
std::uint16_t WordAt(const std::vector<std::uint8_t>& data, int index) {
  return static_cast<std::uint16_t>((data[index] << 8) | data[index + 1]);
}

// The instructions this PLC runs at start that load a constant: an opcode, the constant
// (high byte first), then the operands. A DM load is 17 (or, for the serial number, 18),
// the constant, 75, the DM number plus 30h modulo 256 and a closing 2E, 23 or nothing; a
// relay word load is 98, the constant, 2E 91 and the word's first relay. The PLC takes the
// first load of a word in the order of its forms (2E, 23, none), and it looks no nearer
// than three bytes to the program's end, as the updater does when it patches, so it holds
// what the updater wrote.
constexpr std::uint8_t kDmLoad = 0x17;
constexpr std::uint8_t kSecondDmLoad = 0x18;
constexpr std::uint8_t kDmOperand = 0x75;
constexpr std::uint8_t kDmNumberBase = 0x30;
constexpr std::uint8_t kRelayWordLoad = 0x98;
constexpr std::size_t kUnsearchedTail = 3;
constexpr std::size_t kPresetProgramIndex = 96;   // the T48 preset, a fixed place

// A byte the instruction must hold at its offset.
struct Fixed {
  std::size_t at;
  std::uint8_t value;
};

// The first program index where an instruction of `length` bytes holds every fixed byte;
// -1 for none.
int FindInstruction(const std::vector<std::uint8_t>& program, std::size_t length,
                    std::initializer_list<Fixed> fixed) {
  const std::size_t window = program.size() > kUnsearchedTail ? program.size() - kUnsearchedTail : 0;
  for (std::size_t p = 0; p + length <= window; ++p) {
    const bool match = std::all_of(fixed.begin(), fixed.end(),
                                   [&](const Fixed& f) { return program[p + f.at] == f.value; });
    if (match) return static_cast<int>(p);
  }
  return -1;
}

// The first load of DM word `word` by the given opcode, in the order of the closing forms;
// `closedOnly` takes the form closed by 2E alone.
int FindDmLoad(const std::vector<std::uint8_t>& program, std::uint8_t opcode, int word,
               bool closedOnly) {
  const auto operand = static_cast<std::uint8_t>((word + kDmNumberBase) & 0xFF);
  for (const std::uint8_t closing : {std::uint8_t{0x2E}, std::uint8_t{0x23}}) {
    const int p = FindInstruction(program, 6, {{0, opcode}, {3, kDmOperand}, {4, operand}, {5, closing}});
    if (p >= 0 || closedOnly) return p;
  }
  return FindInstruction(program, 5, {{0, opcode}, {3, kDmOperand}, {4, operand}});
}

int FindRelayWordLoad(const std::vector<std::uint8_t>& program, int firstRelay) {
  return FindInstruction(program, 7,
                         {{0, kRelayWordLoad},
                          {3, 0x2E},
                          {4, 0x91},
                          {5, static_cast<std::uint8_t>(firstRelay >> 8)},
                          {6, static_cast<std::uint8_t>(firstRelay & 0xFF)}});
}

std::uint16_t Sum16(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return static_cast<std::uint16_t>(sum & 0xFFFFu);
}

}  // namespace

bool ParsePlcFault(std::string_view faultText, PlcFaults& faults, std::string& error) {
  const std::size_t equals = faultText.find('=');
  const std::string_view name = faultText.substr(0, equals);
  const bool hasArg = equals != std::string_view::npos;
  const std::string_view arg = hasArg ? faultText.substr(equals + 1) : std::string_view();
  int value = 0;
  if (name == "silent" && !hasArg) {
    faults.silent = true;
  } else if (name == "refuse-program" && !hasArg) {
    faults.refuseProgram = true;
  } else if (name == "no-restart" && !hasArg) {
    faults.noRestart = true;
  } else if (name == "bad-checksum" && !hasArg) {
    faults.badChecksum = true;
  } else if (name == "drop-ack" && ParsePositive(arg, value) && value > 0) {
    faults.dropAck = value;
  } else if (name == "split" && ParsePositive(arg, value) && value > 0) {
    faults.split = value;
  } else if (name == "dm-error" && ParseSmallNumber(arg, value)) {
    faults.dmError.insert(value);
  } else if (name == "damage-sent" && ParsePositive(arg, value) && value > 0) {
    faults.damageSent.insert(value);
  } else if (name == "alter-program" && ParsePositive(arg, value) && value > 0) {
    faults.alterProgram = value;
  } else {
    error = "unknown fault or bad argument: " + std::string(faultText);
    return false;
  }
  return true;
}

bool ParseLineNoise(std::string_view text, LineNoise& noise) {
  const std::size_t colon = text.find(':');
  const std::string rateText(text.substr(0, colon));
  if (rateText.empty()) return false;
  char* end = nullptr;
  const double rate = std::strtod(rateText.c_str(), &end);
  // Trailing characters fail the end test, and the negated range test also turns away a NaN, for
  // which both comparisons are false.
  if (end != rateText.c_str() + rateText.size() || !(rate >= 0.0 && rate <= 1.0)) return false;
  std::uint64_t seed = noise.seed;
  if (colon != std::string_view::npos) {
    const std::string_view seedText = text.substr(colon + 1);
    // The largest number of 19 digits still fits in 64 bits; 20 digits could wrap.
    if (seedText.empty() || seedText.size() > 19) return false;
    seed = 0;
    for (char c : seedText) {
      if (c < '0' || c > '9') return false;
      seed = seed * 10 + static_cast<std::uint64_t>(c - '0');
    }
  }
  // `noise` is written once everything has parsed, so a failure changes nothing. Without a seed in
  // the text the one already there stays.
  noise.rate = rate;
  noise.seed = seed;
  return true;
}

void PlcPeer::SetNoise(const LineNoise& noise) {
  noise_ = noise;
  random_ = noise.seed;
}

// splitmix64: small, and the same sequence on every platform.
std::uint64_t PlcPeer::NextRandom() {
  std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

bool PlcPeer::Damage(std::uint8_t& byte, bool chosen) {
  // Chosen damage draws no random number, so it does not shift the noise that later bytes meet.
  if (chosen) {
    byte = static_cast<std::uint8_t>(byte ^ 1u);
    ++damagedBytes;
    return true;
  }
  if (noise_.rate <= 0.0) return false;
  // The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1, so a rate of 1
  // damages every byte. A second draw then picks the bit.
  const double draw = static_cast<double>(NextRandom() >> 11) * 0x1.0p-53;
  if (draw >= noise_.rate) return false;
  byte = static_cast<std::uint8_t>(byte ^ (1u << (NextRandom() % 8)));
  ++damagedBytes;
  return true;
}

void PlcPeer::Receive(std::uint64_t atUs, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  const std::uint64_t start = pacing_ ? std::max(atUs, hostLineFreeUs_) : atUs;
  if (pacing_) hostLineFreeUs_ = start + WireMicros(bytes.size());
  if (lostWriteTimes_ != 0 && std::equal(bytes.begin(), bytes.end(), lostWrite_.begin(), lostWrite_.end())) {
    if (lostWriteTimes_ > 0) --lostWriteTimes_;
    ++lostWrites;
    return;
  }
  if (faults.silent) return;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    std::uint8_t byte = bytes[k];
    const bool damaged = Damage(byte, damageReceived_.erase(++receivedCount_) != 0);
    Byte(pacing_ ? start + WireMicros(k + 1) : start, byte, damaged);
  }
}

// Drops a half-received line or packet and returns to text from any mode. Replies already queued
// in toHost_ still land.
void PlcPeer::Break(std::uint64_t) {
  ++breaks;
  mode_ = Mode::Text;
  line_.clear();
  packet_.clear();
  packetDamaged_ = false;
  resyncing_ = false;
}

bool PlcPeer::NextDeliveryTime(std::uint64_t& atUs) const {
  return toHost_.NextLandingTime(atUs);
}

std::vector<std::uint8_t> PlcPeer::TakeDelivered(std::uint64_t nowUs) {
  return toHost_.TakeLanded(nowUs);
}

void PlcPeer::DropDelivered(std::uint64_t nowUs) { TakeDelivered(nowUs); }

void PlcPeer::LoadCod(std::span<const std::uint8_t> cod) {
  // Byte 0 of the file is left out. The test for an empty file keeps the start iterator from
  // passing the end.
  program.assign(cod.begin() + (cod.empty() ? 0 : 1), cod.end());
  hasProgram = true;
}

std::vector<std::uint8_t> PlcPeer::CodFile() const {
  std::vector<std::uint8_t> cod;
  cod.reserve(program.size() + 1);
  cod.push_back(0x02);
  cod.insert(cod.end(), program.begin(), program.end());
  return cod;
}

void PlcPeer::Start() {
  // The loads run before the PLC counts as running; without a program the memory keeps what it
  // holds.
  if (hasProgram) RunConstantLoads();
  running = true;
}

void PlcPeer::RunConstantLoads() {
  for (int word = 0; word < kConstantLoadDmCount; ++word) {
    if (((word + kDmNumberBase) & 0xFF) == 0) continue;   // no load names it apart from others
    const int p = FindDmLoad(program, kDmLoad, word, false);
    if (p >= 0) dm[word] = WordAt(program, p + 1);
  }
  // The serial number may also be loaded by the second opcode, closed by 2E.
  for (const int word : {kSerialDm, kOldSerialDm}) {
    if (FindDmLoad(program, kDmLoad, word, false) >= 0) continue;
    const int p = FindDmLoad(program, kSecondDmLoad, word, true);
    if (p >= 0) dm[word] = WordAt(program, p + 1);
  }
  // DM100 holds the word of relays 3000-3015.
  int p = FindRelayWordLoad(program, kFirstRelay3000);
  if (p >= 0) dm[kRelayWord3000Dm] = WordAt(program, p + 1);
  p = FindRelayWordLoad(program, kFirstRelay3100);
  if (p >= 0) {
    const std::uint16_t word = WordAt(program, p + 1);
    for (int k = 0; k < 16; ++k) relays[kFirstRelay3100 + k] = ((word >> k) & 1u) != 0;
  }
  if (program.size() > kPresetProgramIndex + 1) {
    t48Preset = WordAt(program, static_cast<int>(kPresetProgramIndex));
  }
}

std::uint16_t PlcPeer::Dm(int word) const {
  // A lookup by find leaves the map alone, so a word that was never set reads as 0 without being
  // created.
  const auto it = dm.find(word);
  return it == dm.end() ? 0 : it->second;
}

bool PlcPeer::Relay(int relay) const {
  const auto it = relays.find(relay);
  return it != relays.end() && it->second;
}

void PlcPeer::AnswerWithRawPacket(std::vector<std::uint8_t> afterSoh) {
  RawAnswer answer;
  std::vector<std::uint8_t> packet = {kSoh};
  packet.insert(packet.end(), afterSoh.begin(), afterSoh.end());
  // The first host ACK releases the packet and the second the EOT. The bytes go out exactly as
  // given, with no check byte added, which lets a test send a malformed packet.
  answer.onAck.push_back({{0, packet}});
  answer.onAck.push_back({{0, {kEot}}});
  AnswerNextBlockWith(std::move(answer));
}

// A PLC in the middle of a block exchange gives it up when the host has gone quiet where it
// never pauses: between the packets it sends, or before the ACK of a packet the PLC sent.
// What the host sends next is then taken as it would be outside an exchange.
// It is the host's turn once the PLC has sent since the host's last byte the exchange took
// (bytes between packets that are none of its own do not count: a host that has gone and
// come back speaking text is not taking its turn).
void PlcPeer::AbandonQuietExchange(std::uint64_t atUs) {
  // Waiting for its break after an answer is no exchange under way.
  if (mode_ == Mode::Text || mode_ == Mode::BlockIdle || lastSentUs_ < lastTurnUs_) return;
  // A host sending packets is given 150 ms, one that owes an ACK 2 s. With the last byte sent at
  // 1000000, a host byte at 1150000 still belongs to the block and one at 1150001 does not.
  const std::uint64_t limit = mode_ == Mode::BlockReceive ? kHostGoneInBlockUs : kHostGoneAfterPacketUs;
  // The first test also guards the unsigned subtraction, which would wrap to a huge gap when the
  // reply is still going out.
  if (atUs <= lastSentUs_ || atUs - lastSentUs_ <= limit) return;
  ++abandonedExchanges;
  mode_ = Mode::Text;
  line_.clear();
  packet_.clear();
  rawActive_ = false;
}

void PlcPeer::Byte(std::uint64_t atUs, std::uint8_t byte, bool damaged) {
  // Must come before lastTurnUs_ is updated: with the new time already stored, it would look as if
  // the host had taken its turn, and no exchange would be given up.
  AbandonQuietExchange(atUs);
  if (mode_ != Mode::BlockReceive || !packet_.empty() || byte == kSoh || byte == kEot ||
      byte == kEnq) {
    lastTurnUs_ = atUs;
  }
  switch (mode_) {
    case Mode::Text:
      // A damaged byte spoils the line it is in: the line is no command.
      if (damaged) byte = '?';
      TextByte(atUs, byte);
      return;
    case Mode::BlockReceive:
      // After a damaged byte that framed a packet (its SOH or its count) the receiver
      // cannot tell where the packet ends: it drops what comes until the line goes quiet
      // between two packets.
      if (resyncing_ && atUs - lastReceivedUs_ < kResyncQuietUs) {
        // Each dropped byte restarts the quiet time. Bytes sent back to back are about 1146 apart,
        // well under the 5000 needed, so the rest of a spoiled packet is dropped whole.
        lastReceivedUs_ = atUs;
        return;
      }
      resyncing_ = false;
      lastReceivedUs_ = atUs;
      // The size is taken before this byte is added, so 0 to 3 covers the SOH, the number, its
      // complement and the count.
      if (damaged && packet_.size() <= 3) {
        packet_.clear();
        packetDamaged_ = false;
        resyncing_ = true;
        return;
      }
      if (packet_.empty()) {
        if (byte == kSoh) packet_.push_back(byte);
        else if (byte == kEot) EndOfBlock(atUs);
        else if (byte == kEnq) BeginBlock(atUs);
        return;   // anything else between packets is line noise
      }
      packet_.push_back(byte);
      // Damage in the data or check byte leaves the length known, so the packet is read to its end
      // and refused there.
      if (damaged) packetDamaged_ = true;
      // Five bytes surround the data: SOH, number, complement, count and check. A count of 2
      // completes the packet at 7 bytes; the size test must come first because it makes packet_[3]
      // readable.
      if (packet_.size() >= 4 && packet_.size() == static_cast<std::size_t>(packet_[3]) + 5) {
        PacketComplete(atUs);
      }
      return;
    case Mode::BlockSend:
      // A damaged byte is no ACK, so the answer stands still until a good one comes.
      if (damaged) return;
      if (byte == kAck) {
        HostAck(atUs);
      } else if (byte == kEnq) {
        BeginBlock(atUs);
      } else if (!blockModeUntilBreak) {
        // The byte that ends block mode is also the first of the new text line, so it is passed on
        // and not lost.
        mode_ = Mode::Text;
        TextByte(atUs, byte);
      }
      return;
    case Mode::BlockIdle:
      // Only a new block or a break is heard after an answer.
      if (byte == kEnq) BeginBlock(atUs);
      return;
  }
}

void PlcPeer::TextByte(std::uint64_t atUs, std::uint8_t byte) {
  // An ENQ counts even in the middle of a line; BeginBlock discards the characters gathered so
  // far.
  if (byte == kEnq) {
    BeginBlock(atUs);
  } else if (byte == '\r') {
    TextCommand(atUs, line_);
    line_.clear();
  } else if (byte != '\n') {
    // The 65th character swaps the line for 65 question marks, which keeps it over the limit until
    // the CR, where it draws E1 unless a scripted reply is waiting.
    if (line_.size() < kLineLimit) line_.push_back(static_cast<char>(byte));
    else line_.assign(kLineLimit + 1, '?');   // an overlong line is no command
  }
}

void PlcPeer::TextCommand(std::uint64_t atUs, const std::string& line) {
  const std::string_view text(line);
  char reply[48];
  int number = 0;
  const auto once = errorOnce.find(line);
  if (!textReplies_.empty()) {
    SendText(atUs, textReplies_.front());
    textReplies_.pop_front();
  } else if (once != errorOnce.end()) {
    errorOnce.erase(once);
    SendText(atUs, "E1\r\n");
  } else if (text == "CR") {
    SendText(atUs, started_ && faults.noRestart ? "CF\r\n" : "CC\r\n");
  } else if (text == "CQ") {
    SendText(atUs, "CF\r\n");
  } else if (text.starts_with("RD DM") && ParseSmallNumber(text.substr(5), number)) {
    if (faults.dmError.count(number) != 0) {
      SendText(atUs, "E1\r\n");
    } else {
      std::snprintf(reply, sizeof reply, "%05u\r\n", static_cast<unsigned>(Dm(number)));
      SendText(atUs, reply);
    }
  } else if (text == "RD T48") {
    std::snprintf(reply, sizeof reply, "%d,%05u,%05u\r\n", t48Contact ? 1 : 0,
                  static_cast<unsigned>(t48Preset), static_cast<unsigned>(t48Preset));
    SendText(atUs, reply);
  } else if (text.starts_with("RD ") && ParseSmallNumber(text.substr(3), number)) {
    SendText(atUs, Relay(number) ? "1\r\n" : "0\r\n");
  } else {
    SendText(atUs, "E1\r\n");
  }
}

void PlcPeer::BeginBlock(std::uint64_t atUs) {
  // A skipped ACK still opens the block. A host that repeats its ENQ comes through here again and
  // gets its ACK once the skips are used up.
  if (skipEnqAcks_ > 0) {
    --skipEnqAcks_;
  } else {
    const std::uint8_t ack = kAck;
    Send(atUs, std::span<const std::uint8_t>(&ack, 1));
  }
  mode_ = Mode::BlockReceive;
  line_.clear();
  packet_.clear();
  packetDamaged_ = false;
  resyncing_ = false;
  // An ENQ between packets lands here too, so the data gathered until then is thrown away and
  // numbering restarts at 0. packetsReceived_ runs on, so drop-ack counts packets across blocks.
  block_.clear();
  blockPackets_ = 0;
  rawActive_ = false;
}

void PlcPeer::PacketComplete(std::uint64_t atUs) {
  ++packetsReceived_;
  const std::uint8_t number = packet_[1];
  const std::uint8_t complement = packet_[2];
  const std::size_t n = packet_[3];
  unsigned sum = 0;
  for (std::size_t k = 3; k < packet_.size(); ++k) sum += packet_[k];
  // The number must be the next one expected, counted from 0 and wrapping after 255. Count, data
  // and check byte must add up to 1 modulo 256: count 2 with data 00 01 makes 3, so the check byte
  // is FE (3 + 254 = 257).
  const bool good = !packetDamaged_ && number + complement == 255 &&
                    number == static_cast<std::uint8_t>(blockPackets_ & 0xFF) &&
                    (sum & 0xFFu) == 1;
  if (good) {
    block_.insert(block_.end(), packet_.begin() + 4, packet_.begin() + 4 + static_cast<long>(n));
    ++blockPackets_;
    // With the ACK withheld the data is still kept and the expected number moves on, so a repeat
    // of the same packet no longer matches and goes unanswered.
    if (faults.dropAck != packetsReceived_) {
      const std::uint8_t ack = kAck;
      Send(atUs, std::span<const std::uint8_t>(&ack, 1));
    }
  }
  // A refused packet gets no reply at all; the missing ACK is the host's sign.
  packet_.clear();
  packetDamaged_ = false;
}

void PlcPeer::EndOfBlock(std::uint64_t atUs) {
  blocksReceived.push_back(block_);
  mode_ = Mode::BlockSend;
  // A scripted answer takes the place of Answer, so the block is recorded but neither changes the
  // program nor starts or stops the PLC.
  if (!rawAnswers_.empty()) {
    raw_ = std::move(rawAnswers_.front());
    rawAnswers_.pop_front();
    rawActive_ = true;
    rawAckIndex_ = 0;
    SendBurst(atUs, raw_.onEot);
    return;
  }
  rawActive_ = false;
  answer_ = Answer(block_);
  answerOffset_ = 0;
  answerNumber_ = 0;
  const std::uint8_t turnaround[2] = {kAck, kEnq};
  Send(atUs, turnaround);
}

void PlcPeer::HostAck(std::uint64_t atUs) {
  if (rawActive_) {
    // Once the list is used up an ACK gets nothing, and the mode stays BlockSend until an ENQ, a
    // break, a long silence or, where text may end block mode, another byte.
    if (rawAckIndex_ < raw_.onAck.size()) SendBurst(atUs, raw_.onAck[rawAckIndex_++]);
    return;
  }
  // The ACK that follows the turnaround fetches packet 0. An answer of 150 bytes goes out as 64,
  // 64 and 22, and the fourth ACK gets the EOT.
  if (answerOffset_ >= answer_.size()) {
    const std::uint8_t eot = kEot;
    Send(atUs, std::span<const std::uint8_t>(&eot, 1));
    mode_ = blockModeUntilBreak ? Mode::BlockIdle : Mode::Text;
    return;
  }
  const std::size_t count = std::min(kAnswerPacketLimit, answer_.size() - answerOffset_);
  std::vector<std::uint8_t> packet =
      BuildPacket(static_cast<std::uint8_t>(answerNumber_ & 0xFF),
                  std::span<const std::uint8_t>(answer_.data() + answerOffset_, count));
  if (faults.badChecksum) packet.back() = static_cast<std::uint8_t>(packet.back() + 1);
  answerOffset_ += count;
  ++answerNumber_;
  Send(atUs, packet);
}

std::vector<std::uint8_t> PlcPeer::Answer(const std::vector<std::uint8_t>& block) {
  const std::uint8_t first = block.empty() ? 0x00 : block[0];
  const std::uint8_t second = block.size() < 2 ? 0xFF : block[1];
  if (first == 0x00 && second == 0x00 && block.size() == 2) {
    running = false;
    return {0x00, 0x00};
  }
  if (first == 0x00 && second == 0x01 && block.size() == 2) {
    Start();
    started_ = true;
    if (onProgramChanged) onProgramChanged();
    return {0x00, 0x00};
  }
  if (first == 0x30 && second == 0x01) {
    const std::vector<std::uint8_t> refused = {0x30, 0x01};
    if (faults.refuseProgram || running || block.size() < 6) return refused;
    const std::size_t count = static_cast<std::size_t>((block[2] << 8) | block[3]);
    if (block.size() != count + 6) return refused;
    const std::span<const std::uint8_t> bytes(block.data() + 4, count);
    if (Sum16(bytes) != WordAt(block, static_cast<int>(count + 4))) return refused;
    program.assign(bytes.begin(), bytes.end());
    // The fault keeps the 30 00: the host cannot tell from the answer.
    const std::size_t altered = static_cast<std::size_t>(faults.alterProgram);
    if (altered >= 1 && altered <= program.size()) program[altered - 1] ^= 0xFF;
    hasProgram = true;
    ++programWrites;
    if (onProgramChanged) onProgramChanged();
    return {0x30, 0x00};
  }
  if (first == 0x32 && second == 0x01 && block.size() == 2) {
    const std::size_t count = program.size();
    std::vector<std::uint8_t> answer = {0x32, 0x00, 0x01,
                                        static_cast<std::uint8_t>((count >> 8) & 0xFF),
                                        static_cast<std::uint8_t>(count & 0xFF)};
    answer.insert(answer.end(), program.begin(), program.end());
    const std::uint16_t sum = Sum16(program);
    answer.push_back(static_cast<std::uint8_t>(sum >> 8));
    answer.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    return answer;
  }
  return {first, 0x00};
}

void PlcPeer::Send(std::uint64_t atUs, std::span<const std::uint8_t> bytes,
                   std::uint32_t delayMs) {
  if (bytes.empty() || faults.silent) return;
  if (faults.silentAfterSent > 0 && sentCount_ + static_cast<long>(bytes.size()) > faults.silentAfterSent) {
    // The bytes up to the limit still go out; then the PLC falls silent.
    const std::size_t left = static_cast<std::size_t>(std::max(0L, faults.silentAfterSent - sentCount_));
    faults.silent = true;
    faults.silentAfterSent = 0;
    if (left > 0) {
      faults.silent = false;
      Send(atUs, bytes.first(left), delayMs);
      faults.silent = true;
    }
    return;
  }
  std::uint64_t start = atUs + (static_cast<std::uint64_t>(delayMs) + latencyMs) * 1000u;
  if (pacing_) start = std::max(start, lineFreeUs_);
  // The bytes go out one after the other; with split=N, every N of them land as a piece of
  // their own on a line that otherwise lands a reply whole.
  const std::size_t piece = faults.split > 0 ? static_cast<std::size_t>(faults.split) : bytes.size();
  for (std::size_t offset = 0; offset < bytes.size(); offset += piece) {
    const std::size_t count = std::min(piece, bytes.size() - offset);
    ++pieces_;
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint64_t offWire = pacing_ ? start + WireMicros(k + 1) : start;
      std::uint8_t byte = bytes[offset + k];
      ++sentCount_;
      const bool chosen =
          damageSent_.erase(sentCount_) != 0 || faults.damageSent.count(sentCount_) != 0;
      const bool damaged = Damage(byte, chosen);
      if (!noise_.parityMarks) {
        toHost_.Put(offWire, byte, pieces_);
        continue;
      }
      std::vector<std::uint8_t> marked;
      MarkByte(marked, byte, damaged);
      for (std::uint8_t b : marked) toHost_.Put(offWire, b, pieces_);
    }
    if (pacing_) start += WireMicros(count);
  }
  if (pacing_) lineFreeUs_ = start;
  lastSentUs_ = std::max(lastSentUs_, start);
}

void PlcPeer::SendText(std::uint64_t atUs, const std::string& text) {
  Send(atUs, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                           text.size()));
}

void PlcPeer::SendBurst(std::uint64_t atUs, const RawBurst& burst) {
  // Each delay counts from the same moment, not from the end of the chunk before. With pacing and
  // no latency, a chunk with a delay of 5 ms behind one of 10 bytes starts at 11459 microseconds,
  // when the wire is free.
  for (const RawChunk& chunk : burst) Send(atUs, chunk.bytes, chunk.delayMs);
}

}  // namespace velunor
