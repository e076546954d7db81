// The simulated PLC: its replies, block commands, constant loads, faults and wire timing.
#include <gtest/gtest.h>

#include "PlcHarness.h"
#include "sim/PlcPeer.h"
#include "sim/SyntheticCod.h"
#include "plc/BlockProtocol.h"
#include "plc/SerialLink.h"
#include "plc/TextCommands.h"
#include "image/Patterns.h"

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Reply(PlcPeer& peer, const std::string& command) {
  peer.Receive(0, Bytes(command.begin(), command.end()));
  const Bytes bytes = peer.TakeDelivered(~0ull);
  return std::string(bytes.begin(), bytes.end());
}

// The transmit image of a COD file: 30 01, N-1, the program, the sum.
Bytes Image(const Bytes& cod) {
  const std::size_t count = cod.size() - 1;
  Bytes image = {0x30, 0x01, static_cast<std::uint8_t>(count >> 8),
                 static_cast<std::uint8_t>(count & 0xFF)};
  unsigned sum = 0;
  for (std::size_t k = 1; k < cod.size(); ++k) {
    image.push_back(cod[k]);
    sum += cod[k];
  }
  image.push_back(static_cast<std::uint8_t>((sum >> 8) & 0xFF));
  image.push_back(static_cast<std::uint8_t>(sum & 0xFF));
  return image;
}

TEST(PlcPeer, TextReplies) {
  PlcPeer peer;
  peer.dm[21] = 300;
  peer.relays[3105] = true;
  peer.t48Preset = 45;
  struct Case { const char* command; const char* reply; };
  const Case cases[] = {
      {"CR\r", "CC\r\n"},           {"CQ\r", "CF\r\n"},          {"RD DM21\r", "00300\r\n"},
      {"RD DM22\r", "00000\r\n"},   {"RD 3105\r", "1\r\n"},      {"RD 3106\r", "0\r\n"},
      {"RD T48\r", "0,00045,00045\r\n"}, {"WR DM21\r", "E1\r\n"}, {"RD DM\r", "E1\r\n"},
      {"\r", "E1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Reply(peer, c.command), c.reply);
  }
}

// Every landing of a peer's bytes at the host: its time and how many bytes.
std::vector<std::pair<std::uint64_t, std::size_t>> Landings(PlcPeer& peer) {
  std::vector<std::pair<std::uint64_t, std::size_t>> landings;
  std::uint64_t at = 0;
  while (peer.NextDeliveryTime(at)) {
    EXPECT_TRUE(peer.TakeDelivered(at - 1).empty());
    landings.emplace_back(at, peer.TakeDelivered(at).size());
  }
  return landings;
}

TEST(PlcPeer, RepliesLandAfterTheirTimeOnTheWireAsTheLineModelSays) {
  // "CR\r" handed over at 1000 us reaches the PLC 3 bytes later (4438); the bytes of
  // "CC\r\n" are off the wire at 5584, 6730, 7876 and 9022.
  using Landing = std::pair<std::uint64_t, std::size_t>;
  struct Case { LineModel line; std::vector<Landing> landings; };
  const Case cases[] = {
      {LineModel::Packet, {{9022, 4}}},
      {LineModel::Bytewise, {{5584, 1}, {6730, 1}, {7876, 1}, {9022, 1}}},
      {LineModel::Fifo, {{9022 + 4584, 4}}},   // below the trigger: the character time-out
      {LineModel::Usb, {{16000, 4}}},          // the adapter's next 16 ms tick
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(LineModelName(c.line));
    PlcPeer peer(true, c.line);
    peer.Receive(1000, Bytes{'C', 'R', '\r'});
    EXPECT_EQ(Landings(peer), c.landings);
  }
  // A longer reply: the FIFO hands over at its 14th byte; the adapter at each tick.
  struct LongCase { LineModel line; std::vector<std::size_t> counts; };
  const LongCase longCases[] = {{LineModel::Fifo, {14, 1}}, {LineModel::Usb, {6, 9}}};
  for (const LongCase& c : longCases) {
    SCOPED_TRACE(LineModelName(c.line));
    PlcPeer peer(true, c.line);
    peer.t48Preset = 45;
    peer.Receive(0, Bytes{'R', 'D', ' ', 'T', '4', '8', '\r'});   // "0,00045,00045\r\n"
    std::vector<std::size_t> counts;
    for (const auto& landing : Landings(peer)) counts.push_back(landing.second);
    EXPECT_EQ(counts, c.counts);
  }
}

TEST(PlcPeer, HostBytesQueueOnTheWire) {
  // Two commands handed over at once reach the PLC one after the other.
  PlcPeer peer;
  peer.Receive(0, Bytes{'C', 'R', '\r'});
  peer.Receive(0, Bytes{'C', 'Q', '\r'});
  const auto landings = Landings(peer);
  ASSERT_EQ(landings.size(), 2u);
  EXPECT_EQ(landings[0].first, 3438u + 4584u);
  // CQ is in at 6876, but the PLC's own wire is busy with "CC\r\n" until 8022.
  EXPECT_EQ(landings[1].first, 8022u + 4584u);
}

TEST(DeliveryLine, UsbAdapterSendsAFullPacketAtOnce) {
  DeliveryLine line(LineModel::Usb);
  for (int k = 0; k < 70; ++k) line.Put(1000, static_cast<std::uint8_t>(k), 1);
  std::uint64_t at = 0;
  ASSERT_TRUE(line.NextLandingTime(at));
  EXPECT_EQ(at, 1000u);
  EXPECT_EQ(line.TakeLanded(at).size(), 62u);
  ASSERT_TRUE(line.NextLandingTime(at));
  EXPECT_EQ(at, 16000u);
  EXPECT_EQ(line.TakeLanded(at).size(), 8u);
  EXPECT_TRUE(line.empty());
}

TEST(PlcPeer, UnpacedRepliesAtOnce) {
  std::uint64_t at = 0;
  PlcPeer unpaced(false);
  unpaced.Receive(1000, Bytes{'C', 'R', '\r'});
  ASSERT_TRUE(unpaced.NextDeliveryTime(at));
  EXPECT_EQ(at, 1000u);
}

TEST(PlcPeer, SplitDeliversPiecesOneAfterTheOther) {
  PlcPeer peer;
  peer.faults.split = 2;
  peer.dm[5] = 12345;
  peer.Receive(0, Bytes{'R', 'D', ' ', 'D', 'M', '5', '\r'});
  std::vector<std::uint64_t> times;
  std::uint64_t at = 0;
  std::string text;
  while (peer.NextDeliveryTime(at)) {
    times.push_back(at);
    const Bytes piece = peer.TakeDelivered(at);
    text.append(piece.begin(), piece.end());
  }
  EXPECT_EQ(text, "12345\r\n");
  // The command is the PLC's 8021 us after it was handed over.
  EXPECT_EQ(times, (std::vector<std::uint64_t>{8021 + 2292, 8021 + 4584, 8021 + 6876,
                                                8021 + 8022}));
}

TEST(PlcPeer, ProgramWriteIsCheckedForLengthChecksumAndStoppedState) {
  const Bytes cod = SyntheticCod().Build();
  const Bytes good = Image(cod);
  const Bytes shortBlock(good.begin(), good.end() - 1);
  Bytes badSum = good;
  badSum[good.size() - 1] ^= 0x01;
  Bytes badLength = good;
  badLength[3] ^= 0x01;
  // alter: the alter-program fault's COD file offset (0: none).
  struct Case { const char* name; Bytes image; bool stopped; bool refuse; Bytes answer; int alter = 0; };
  const std::vector<Case> cases = {
      {"accepted", good, true, false, {0x30, 0x00}},
      {"running", good, false, false, {0x30, 0x01}},
      {"one byte short", shortBlock, true, false, {0x30, 0x01}},
      {"wrong sum", badSum, true, false, {0x30, 0x01}},
      {"wrong length field", badLength, true, false, {0x30, 0x01}},
      {"refuse-program", good, true, true, {0x30, 0x01}},
      {"head only", {0x30, 0x01}, true, false, {0x30, 0x01}},
      {"alter-program, first byte", good, true, false, {0x30, 0x00}, 1},
      {"alter-program, last byte", good, true, false, {0x30, 0x00}, static_cast<int>(cod.size()) - 1},
      {"alter-program beyond the program", good, true, false, {0x30, 0x00}, static_cast<int>(cod.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    plc.peer.faults.refuseProgram = c.refuse;
    plc.peer.faults.alterProgram = c.alter;
    if (c.stopped) {
      EXPECT_EQ(plc.Exchange({0x00, 0x00}), (Bytes{0x00, 0x00}));
    }
    EXPECT_EQ(plc.Exchange(c.image), c.answer);
    const bool accepted = c.answer == Bytes{0x30, 0x00};
    EXPECT_EQ(plc.peer.programWrites, accepted ? 1 : 0);
    EXPECT_EQ(plc.peer.hasProgram, accepted);
    if (accepted) {
      Bytes expected = cod;
      expected[0] = 0x02;
      if (c.alter >= 1 && static_cast<std::size_t>(c.alter) < cod.size()) expected[c.alter] ^= 0xFF;
      EXPECT_EQ(plc.peer.CodFile(), expected);
    }
  }
}

TEST(PlcPeer, ProgramReadAnswersInTheReadBackLayout) {
  PlcHarness plc;
  const Bytes cod = SyntheticCod().Build();
  plc.LoadProgram(cod);
  const Bytes answer = plc.Exchange({0x32, 0x01});
  ASSERT_EQ(answer.size(), cod.size() + 6);
  // From offset 2 on the answer equals the transmit image from offset 1 on.
  const Bytes image = Image(cod);
  EXPECT_TRUE(std::equal(image.begin() + 1, image.end(), answer.begin() + 2));
}

TEST(PlcPeer, StartRunsTheProgramsConstantLoads) {
  SyntheticCod cod;
  cod.serial = 4321;
  cod.dms[21] = 300;
  cod.dms[108] = 7;
  cod.relay3000 = 0x1234;
  cod.relay3100 = 0x8005;
  cod.t48 = 250;
  PlcHarness plc;
  plc.peer.dm[21] = 1;
  plc.Exchange({0x00, 0x00});
  EXPECT_EQ(plc.Exchange(Image(cod.Build())), (Bytes{0x30, 0x00}));
  EXPECT_EQ(plc.peer.Dm(21), 1);   // a write alone changes no word
  plc.Exchange({0x00, 0x01});
  EXPECT_TRUE(plc.peer.running);
  // Back to the text commands after a break, as the updater does.
  BreakPulse(plc.session(), plc.state().link.portHandle.get(), 0, 500, 0);
  EXPECT_EQ(ReadDM(plc.session(), 109), 4321);
  EXPECT_EQ(ReadDM(plc.session(), 21), 300);
  EXPECT_EQ(ReadDM(plc.session(), 108), 7);
  EXPECT_EQ(ReadDM(plc.session(), 100), 0x1234);
  EXPECT_EQ(ReadRelayWord(plc.session()), 0x8005);
  EXPECT_EQ(ReadT48(plc.session()), 250);
}

TEST(PlcPeer, SerialNumberInTheSecondInstructionForm) {
  SyntheticCod cod;
  cod.serial = 777;
  cod.serialForm = SerialForm::Op18Dm9;
  PlcPeer peer;
  peer.LoadCod(cod.Build());
  peer.Start();
  EXPECT_EQ(peer.Dm(9), 777);
}

// The constant loads the PLC runs at start, from hand-written instructions: the forms it
// takes, their order, and the program's last three bytes, where it looks no more. Its
// knowledge is its own; for a DM word it must still hold what the updater's search finds
// there, or an update's carried words would read back as changed.
TEST(PlcPeer, ConstantLoadsByTheirForms) {
  const Bytes fill(8, 0x01);
  auto program = [&](std::initializer_list<Bytes> parts, bool tail = true) {
    Bytes cod = {0x02};
    cod.insert(cod.end(), fill.begin(), fill.end());
    for (const Bytes& part : parts) cod.insert(cod.end(), part.begin(), part.end());
    if (tail) cod.insert(cod.end(), fill.begin(), fill.end());
    return cod;
  };
  const struct {
    const char* name;
    Bytes cod;
    int dm;
    int value;   // -1: the word is not loaded
  } kCases[] = {
      {"closed by 2E", program({{0x17, 0x01, 0x2C, 0x75, 0x45, 0x2E}}), 21, 300},
      {"closed by 23", program({{0x17, 0x01, 0x2D, 0x75, 0x45, 0x23}}), 21, 301},
      {"not closed", program({{0x17, 0x01, 0x2E, 0x75, 0x45}}), 21, 302},
      {"a later load closed by 2E over an earlier one closed by 23",
       program({{0x17, 0x00, 0x0A, 0x75, 0x45, 0x23}, {0x17, 0x00, 0x0B, 0x75, 0x45, 0x2E}}), 21, 11},
      {"the first of two loads of the same form",
       program({{0x17, 0x00, 0x0C, 0x75, 0x45, 0x2E}, {0x17, 0x00, 0x0D, 0x75, 0x45, 0x2E}}), 21, 12},
      {"ending three bytes before the program's end",
       program({{0x17, 0x00, 0x0E, 0x75, 0x45}, {0x01, 0x01, 0x01}}, false), 21, 14},
      {"ending two bytes before the program's end",
       program({{0x17, 0x00, 0x0F, 0x75, 0x45}, {0x01, 0x01}}, false), 21, -1},
      {"another word's load", program({{0x17, 0x00, 0x10, 0x75, 0x46, 0x2E}}), 21, -1},
      {"the second opcode loads no ordinary word", program({{0x18, 0x00, 0x05, 0x75, 0x45, 0x2E}}), 21, -1},
      {"the serial number by the second opcode", program({{0x18, 0x04, 0xD2, 0x75, 0x9D, 0x2E}}), 109, 1234},
      {"the old serial word by the second opcode", program({{0x18, 0x03, 0x09, 0x75, 0x39, 0x2E}}), 9, 777},
      {"the first opcode before the second for the serial number",
       program({{0x18, 0x00, 0x02, 0x75, 0x9D, 0x2E}, {0x17, 0x00, 0x01, 0x75, 0x9D}}), 109, 1},
      {"the second opcode not closed", program({{0x18, 0x00, 0x03, 0x75, 0x9D, 0x23}}), 109, -1},
      {"relays 3000-3015 as DM100", program({{0x98, 0x12, 0x34, 0x2E, 0x91, 0x0B, 0xB8}}), 100, 0x1234},
      {"a relay word load of other relays", program({{0x98, 0x12, 0x35, 0x2E, 0x91, 0x0B, 0xB9}}), 100, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PlcPeer peer;
    peer.LoadCod(c.cod);
    peer.Start();
    EXPECT_EQ(peer.dm.count(c.dm) != 0 ? peer.Dm(c.dm) : -1, c.value);
    if (c.dm == 21) {
      // The updater's search over the same program, framed as its transmit image.
      Bytes image(c.cod.size() - 1 + kFirstProgramIndex, 0);
      const auto head = ImageHead(c.cod.size() - 1);
      std::copy(head.begin(), head.end(), image.begin());
      std::copy(c.cod.begin() + 1, c.cod.end(), image.begin() + kFirstProgramIndex);
      const int i = FindDmWordIn(image.data(), static_cast<int>(c.cod.size()), c.dm);
      EXPECT_EQ(i < 0 ? -1 : image[i + 1] << 8 | image[i + 2], c.value);
    }
  }
}

TEST(PlcPeer, RelayWord3100LoadSetsItsRelays) {
  const Bytes cod = {0x02, 0x01, 0x98, 0x80, 0x05, 0x2E, 0x91, 0x0C, 0x1C, 0x01, 0x01, 0x01};
  PlcPeer peer;
  peer.LoadCod(cod);
  peer.Start();
  std::uint16_t word = 0;
  for (int k = 0; k < 16; ++k) {
    if (peer.Relay(3100 + k)) word = static_cast<std::uint16_t>(word | 1u << k);
  }
  EXPECT_EQ(word, 0x8005);
}

TEST(PlcPeer, ProgramChangesAreAnnounced) {
  PlcHarness plc;
  int calls = 0;
  plc.peer.onProgramChanged = [&] { ++calls; };
  plc.Exchange({0x00, 0x00});
  plc.Exchange(Image(SyntheticCod().Build()));
  plc.Exchange({0x00, 0x01});
  EXPECT_EQ(calls, 2);
}

TEST(PlcPeer, OtherBlockCommandsGetAShortAnswer) {
  PlcHarness plc;
  EXPECT_EQ(plc.Exchange({0x53, 0x01}), (Bytes{0x53, 0x00}));
  EXPECT_EQ(plc.Exchange({0x35}), (Bytes{0x35, 0x00}));
  EXPECT_EQ(plc.Exchange({}), (Bytes{0x00, 0x00}));
}

TEST(PlcPeer, BadPacketIsNotAcknowledged) {
  PlcPeer peer;
  peer.Receive(0, Bytes{kEnq});
  EXPECT_EQ(peer.TakeDelivered(~0ull), Bytes{kAck});
  Bytes packet = BuildPacket(0, Bytes{0x04});
  packet.back() ^= 0x10;
  peer.Receive(10000, packet);
  EXPECT_TRUE(peer.TakeDelivered(~0ull).empty());
  peer.Receive(20000, BuildPacket(1, Bytes{0x04}));   // out of sequence
  EXPECT_TRUE(peer.TakeDelivered(~0ull).empty());
}

// After a block exchange, abandoned or answered to its EOT, the PLC hears text again only
// after a break; the lenient simulator (velunor-plc-sim on a pseudo-terminal) without one.
TEST(PlcPeer, TextAfterABlockExchangeNeedsABreak) {
  struct Case { const char* name; bool lenient; bool answered; bool breakFirst; const char* reply; };
  const Case cases[] = {
      {"abandoned, no break", false, false, false, ""},
      {"abandoned, then a break", false, false, true, "CC\r\n"},
      {"answered, no break", false, true, false, ""},
      {"answered, then a break", false, true, true, "CC\r\n"},
      {"answered, lenient", true, true, false, "CC\r\n"},
      {"abandoned, lenient", true, false, false, "CC\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlcPeer peer;
    peer.blockModeUntilBreak = !c.lenient;
    peer.Receive(0, Bytes{kEnq});
    peer.Receive(0, BuildPacket(0, Bytes{0x04}));
    peer.Receive(0, Bytes{kEot});
    if (c.answered) {
      for (int k = 0; k < 2; ++k) peer.Receive(0, Bytes{kAck});   // the packet, then EOT
    }
    peer.TakeDelivered(~0ull);
    if (c.breakFirst) peer.Break(0);
    EXPECT_EQ(Reply(peer, "CR\r"), c.reply);
  }
}

// A host that stops in the middle of its block (killed, or interrupted between packets)
// has the exchange given up once it has been quiet on its turn for longer than a host ever
// is there: its next run's greeting is answered. While the PLC owes the ACK (a dropped
// one), or when the host is back at once, the block goes on.
TEST(PlcPeer, ABlockTheHostLeftIsGivenUp) {
  struct Case {
    const char* name;
    std::uint64_t quietUs;
    bool ownAck;        // the PLC acknowledged the host's last packet
    std::string reply;  // to "CR\r" after the quiet time
  };
  const Case cases[] = {
      {"host gone for a second", 1000000, true, "CC\r\n"},
      {"host back within its pause", 100000, true, ""},
      {"the PLC owes its ACK", 5000000, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlcPeer peer(false);
    if (!c.ownAck) peer.faults.dropAck = 1;
    peer.Receive(0, Bytes{kEnq});
    peer.Receive(1000, BuildPacket(0, Bytes{0x30, 0x01, 0x00}));
    peer.TakeDelivered(~0ull);
    const std::string command = "CR\r";
    peer.Receive(1000 + c.quietUs, Bytes(command.begin(), command.end()));
    const Bytes reply = peer.TakeDelivered(~0ull);
    EXPECT_EQ(std::string(reply.begin(), reply.end()), c.reply);
    EXPECT_EQ(peer.abandonedExchanges, c.reply.empty() ? 0 : 1);
  }
}

TEST(PlcPeer, SilentAnswersNothing) {
  PlcPeer peer;
  peer.faults.silent = true;
  EXPECT_EQ(Reply(peer, "CR\r"), "");
  peer.Receive(0, Bytes{kEnq});
  EXPECT_TRUE(peer.TakeDelivered(~0ull).empty());
}

TEST(ParseLineNoise, RateAndSeed) {
  LineNoise noise;
  ASSERT_TRUE(ParseLineNoise("1e-4", noise));
  EXPECT_DOUBLE_EQ(noise.rate, 1e-4);
  EXPECT_EQ(noise.seed, 1u);
  ASSERT_TRUE(ParseLineNoise("0.003:42", noise));
  EXPECT_DOUBLE_EQ(noise.rate, 0.003);
  EXPECT_EQ(noise.seed, 42u);
  for (const char* text : {"", "x", "2", "-0.1", "1e-4:", "1e-4:x", ":5", "0.1:-1"}) {
    EXPECT_FALSE(ParseLineNoise(text, noise)) << text;
  }
}

// The same seed damages the same bytes; with parity marks a damaged byte reaches the host
// after FF 00, a good FF doubled.
TEST(PlcPeer, NoiseIsRepeatableAndMarkedAsADriverMarksIt) {
  auto damaged = [](std::uint64_t seed) {
    PlcPeer peer(false);
    peer.SetNoise({0.05, seed, false});
    for (int k = 0; k < 200; ++k) peer.Receive(0, Bytes{'C', 'Q', '\r'});
    return peer.damagedBytes;
  };
  EXPECT_GT(damaged(7), 0);
  EXPECT_EQ(damaged(7), damaged(7));
  EXPECT_NE(damaged(7), damaged(8));

  PlcPeer peer(false);
  peer.SetNoise({0.0, 1, true});
  peer.dm[5] = 0;
  peer.DamageSentByte(2);
  peer.Receive(0, Bytes{'R', 'D', ' ', 'D', 'M', '5', '\r'});
  EXPECT_EQ(peer.TakeDelivered(~0ull), (Bytes{'0', 0xFF, 0x00, '1', '0', '0', '0', '\r', '\n'}));
  peer.AnswerWithRawPacket({0xFF});
  peer.Receive(0, Bytes{kEnq, kEot});
  peer.TakeDelivered(~0ull);
  peer.Receive(0, Bytes{kAck});
  EXPECT_EQ(peer.TakeDelivered(~0ull), (Bytes{kSoh, 0xFF, 0xFF}));
}

// A byte that reaches the PLC damaged is never a command: the line is answered E1.
TEST(PlcPeer, ADamagedCommandByteSpoilsTheCommand) {
  PlcPeer peer(false);
  peer.dm[5] = 7;
  peer.DamageReceivedByte(4);
  peer.Receive(0, Bytes{'R', 'D', ' ', 'D', 'M', '5', '\r'});
  EXPECT_EQ(peer.TakeDelivered(~0ull), (Bytes{'E', '1', '\r', '\n'}));
}

TEST(ParsePlcFault, NamesAndArguments) {
  PlcFaults faults;
  std::string error;
  for (const char* faultText : {"silent", "refuse-program", "no-restart", "bad-checksum", "drop-ack=3",
                           "split=2", "dm-error=109", "dm-error=21", "damage-sent=7",
                           "alter-program=291"}) {
    EXPECT_TRUE(ParsePlcFault(faultText, faults, error)) << faultText;
  }
  EXPECT_TRUE(faults.silent && faults.refuseProgram && faults.noRestart && faults.badChecksum);
  EXPECT_EQ(faults.dropAck, 3);
  EXPECT_EQ(faults.split, 2);
  EXPECT_EQ(faults.dmError, (std::set<int>{21, 109}));
  EXPECT_EQ(faults.damageSent, (std::set<long>{7}));
  EXPECT_EQ(faults.alterProgram, 291);
  for (const char* faultText : {"", "loud", "split", "split=0", "split=x", "drop-ack=", "silent=1",
                           "dm-error=-1", "alter-program", "alter-program=0"}) {
    EXPECT_FALSE(ParsePlcFault(faultText, faults, error)) << faultText;
  }
}

}  // namespace
}  // namespace velunor::test
