// The block protocol against the simulated PLC, exact to the byte and the millisecond.
#include <gtest/gtest.h>

#include <numeric>

#include "PlcHarness.h"
#include "plc/BlockProtocol.h"

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reduces the log to its keys in order, so that one comparison checks which steps an exchange went
// through and in what sequence, while the texts are checked one by one.
std::vector<std::string> Keys(const std::vector<LoggedEvent>& log) {
  std::vector<std::string> keys;
  for (const auto& event : log) keys.push_back(event.key);
  return keys;
}

// Byte k is (k * 7 + 3) mod 256: 3, 10, 17 and so on. As 7 and 256 share no factor, a value comes
// back only after 256 bytes, so neighbouring 64-byte packets differ and a lost, doubled or swapped
// one shows in the comparison.
Bytes Payload(std::size_t size) {
  Bytes payload(size);
  for (std::size_t k = 0; k < size; ++k) payload[k] = static_cast<std::uint8_t>(k * 7 + 3);
  return payload;
}

// The sum is taken modulo 256 over the count, the data and the check byte: 02 + 53 + 01 + AB is
// 0x101, which leaves 1. With no data the count is 0 and the check byte alone must be 1.
TEST(PacketCheckByte, CountDataAndCheckAddUpToOne) {
  EXPECT_EQ(BuildPacket(0, Bytes{0x53, 0x01}), (Bytes{0x01, 0x00, 0xFF, 0x02, 0x53, 0x01, 0xAB}));
  EXPECT_EQ(BuildPacket(0, Bytes{}), (Bytes{0x01, 0x00, 0xFF, 0x00, 0x01}));
}

TEST(PLCSession, PacketsOfABlock) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> counts;   // data bytes of each packet sent
  };
  // The edges of the 64-byte packet: an empty block still sends one packet with count 0, a block
  // of exactly 64 bytes gets no empty packet after it, and one byte more starts a second packet.
  const Case cases[] = {{0, {0}}, {1, {1}}, {64, {64}}, {65, {64, 1}}, {129, {64, 64, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    PlcHarness plc;
    const Bytes payload = Payload(c.size);
    plc.Exchange(payload);
    const auto packets = plc.PacketsSent();
    ASSERT_EQ(packets.size(), c.counts.size());
    // The offset walks through the payload by the expected counts, so each packet is compared with
    // the slice it must carry and with its own number, starting from 0.
    std::size_t offset = 0;
    for (std::size_t p = 0; p < packets.size(); ++p) {
      const Bytes data(payload.begin() + static_cast<long>(offset),
                       payload.begin() + static_cast<long>(offset + c.counts[p]));
      EXPECT_EQ(packets[p], BuildPacket(static_cast<std::uint8_t>(p), data));
      offset += c.counts[p];
    }
    ASSERT_EQ(plc.peer.blocksReceived.size(), 1u);
    EXPECT_EQ(plc.peer.blocksReceived[0], payload);
    EXPECT_EQ(plc.Count("Not received 6 after packet"), 0);
  }
}

// Pins the raw header bytes without help from BuildPacket: SOH, number, complement of the number
// (FE for 1), count. The second packet is 6 bytes long, five of framing and one of data.
TEST(PLCSession, SixtyFiveBytesGoAsPackets0And1) {
  PlcHarness plc;
  plc.Exchange(Payload(65));
  const auto packets = plc.PacketsSent();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(Bytes(packets[0].begin(), packets[0].begin() + 4), (Bytes{0x01, 0x00, 0xFF, 64}));
  EXPECT_EQ(Bytes(packets[1].begin(), packets[1].begin() + 4), (Bytes{0x01, 0x01, 0xFE, 1}));
  EXPECT_EQ(packets[1].size(), 6u);
}

TEST(PLCSession, NumbersWrapInATwentyThousandBytePayload) {
  PlcHarness plc;
  plc.peer.running = false;
  plc.Exchange(Payload(20000));
  const auto packets = plc.PacketsSent();
  // 20000 / 64 is 312.5, so 313 packets go out, numbered 0 to 312. The number is one byte: packet
  // 256 carries 0 again, and packet 312 carries 312 - 256 = 56, which is 0x38 with the complement
  // 0xC7.
  ASSERT_EQ(packets.size(), 313u);
  EXPECT_EQ(packets[256][1], 0x00);
  EXPECT_EQ(packets[256][2], 0xFF);
  const Bytes& last = packets[312];
  EXPECT_EQ(last[1], 0x38);
  EXPECT_EQ(last[2], 0xC7);
  // 312 full packets hold 19968 bytes, which leaves 32 for the last one.
  EXPECT_EQ(last[3], 32);
  EXPECT_EQ(last.size(), 32u + 5u);
  EXPECT_EQ(plc.peer.blocksReceived[0], Payload(20000));
  EXPECT_EQ(plc.Count("Not received 6 after packet"), 0);
  // The progress position moves by two for each packet sent.
  EXPECT_EQ(plc.state().report.progressPosition, 313 * 2 + 1);   // and one tail read of the answer
}

// The check bytes follow from the same sum: 01 + 04 + FC and 01 + 35 + CB are both 0x101. The
// simulated PLC answers with the command byte and a zero.
TEST(PLCSession, SingleByteCommands) {
  struct Case { std::uint8_t command; Bytes packet; };
  const Case cases[] = {{0x04, {0x01, 0x00, 0xFF, 0x01, 0x04, 0xFC}},
                        {0x35, {0x01, 0x00, 0xFF, 0x01, 0x35, 0xCB}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    PlcHarness plc;
    EXPECT_EQ(plc.Exchange({c.command}), (Bytes{c.command, 0x00}));
    ASSERT_EQ(plc.PacketsSent().size(), 1u);
    EXPECT_EQ(plc.PacketsSent()[0], c.packet);
  }
}

TEST(PLCSession, ACleanExchangeOnTheWireAndInTheLog) {
  PlcHarness plc;
  // The port is opened before the time and the log size are taken, so that the opening's own delay
  // and log lines stay out of what is compared below.
  plc.OpenPort();
  const auto opened = plc.Log().size();
  const std::uint64_t t = plc.NowMs();
  EXPECT_EQ(plc.Exchange({0x04}), (Bytes{0x04, 0x00}));

  // The host's writes: ENQ, the packet, EOT, ACK to the PLC's ENQ, ACK to its packet.
  std::vector<std::pair<std::uint64_t, Bytes>> writes;
  // Times are kept relative to the start of the exchange, in whole milliseconds; the fractions in
  // the remarks below are cut off, so an ACK that lands at 2.3 ms lets the next write start at 2.
  for (const auto& event : plc.wire) {
    if (event.kind == WireEvent::Write) writes.push_back({event.atMs - t, event.bytes});
  }
  const std::vector<std::pair<std::uint64_t, Bytes>> expected = {
      {0, {0x05}},                                   // 1.1 ms out; the ACK lands at 2.3
      {2, {0x01, 0x00, 0xFF, 0x01, 0x04, 0xFC}},     // 6.9 ms out; the ACK lands at 10.3
      {10, {0x04}},                                  // ACK ENQ land at 13.8
      {13, {0x06}},                                  // the PLC's 7-byte packet lands at 22.9
      {72, {0x06}},                                  // after the 50 ms tail wait
  };
  EXPECT_EQ(writes, expected);

  auto log = plc.Log();
  log.erase(log.begin(), log.begin() + static_cast<long>(opened));
  // The texts below are picked by their index in this list, so a step added or moved here shifts
  // the indexes of the checks after it.
  const std::vector<std::string> keys = {
      "PLCSession", "WRITE", "READ",                       // ENQ, ACK
      "WRITE", "READ",                                     // packet, ACK
      "WRITE", "READ",                                     // EOT, ACK ENQ
      "WRITE", "READ packet type", "READ begining", "Header CRC Correct. Len=",
      "Awaiting", "WaitForByte()", "READ tail", "CRC CheckSum Correct",
      "WRITE", "READ packet type"};                         // ACK, EOT
  EXPECT_EQ(Keys(log), keys);
  EXPECT_EQ(log[0].text, "04   | .");
  EXPECT_EQ(log[1].text, "5");
  EXPECT_EQ(log[2].text, "06");
  EXPECT_EQ(log[3].text, "01 00 FF 01 04 FC   | ......");
  EXPECT_EQ(log[5].text, "04 (End of data) ");
  EXPECT_EQ(log[6].text, "06 05   | ..");
  EXPECT_EQ(log[7].text, "06");
  // The read after the SOH takes six bytes, which for two data bytes is the rest of the packet:
  // number, complement, count, data, check byte. That is why "Awaiting" then says 0 and the tail
  // read is empty.
  EXPECT_EQ(log[9].text, "00 FF 02 04 00 FB   | ......");
  EXPECT_EQ(log[10].text, "2");
  EXPECT_EQ(log[11].text, "0");
  EXPECT_EQ(log[13].text, "  | ");
  // The text is how far the packet's sum lies from the required 1: here 02 + 04 + 00 + FB is
  // 0x101, so the difference is 0.
  EXPECT_EQ(log[14].text, "0");
  EXPECT_EQ(log[16].text, "04   | .");
  EXPECT_EQ(plc.state().readings.warningCount, 0);
  EXPECT_EQ(plc.state().readings.errorCount, 0);
  EXPECT_EQ(plc.state().report.progressPosition, 2 + 1);
}

// One answer packet as the PLC sends it after its SOH, and whether the host's header test lets it
// through.
struct HeaderCase {
  const char* name;
  Bytes afterSoh;
  bool passes;
};
// The test accepts a number and complement whose sum is odd, not just a true complement: 00 + FF
// and 00 + 01 pass, 00 + 00 and 01 + 01 fail. The first four rows have a correct check byte (02 +
// 30 + 00 + CF is 0x101), so the header alone decides them. The last row has a good pair but only
// four bytes after the SOH, as an empty packet would.
const HeaderCase kHeaderCases[] = {
    {"number and complement", {0x00, 0xFF, 0x02, 0x30, 0x00, 0xCF}, true},
    {"odd sum also passes", {0x00, 0x01, 0x02, 0x30, 0x00, 0xCF}, true},
    {"even sum fails", {0x00, 0x00, 0x02, 0x30, 0x00, 0xCF}, false},
    {"01 01 fails", {0x01, 0x01, 0x02, 0x30, 0x00, 0xCF}, false},
    {"fewer than 5 bytes", {0x00, 0xFF, 0x00, 0x01}, false},
};

TEST(PLCSession, HeaderTest) {
  for (const auto& c : kHeaderCases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    plc.AnswerWithRawPacket(c.afterSoh);
    // A packet that fails the header test adds nothing to the answer, although its data bytes did
    // arrive.
    EXPECT_EQ(plc.Exchange({0x36}), c.passes ? (Bytes{0x30, 0x00}) : Bytes{});
    const auto bad = plc.WithKey("Header CRC Incorrect");
    EXPECT_EQ(bad.size(), c.passes ? 0u : 1u);
    if (!c.passes) {
      EXPECT_EQ(bad[0].mark, '!');
      EXPECT_EQ(bad[0].text, "CRC in data packet header  is not correct");
    }
    EXPECT_EQ(plc.Count("READ begining "), 1);
    EXPECT_EQ(plc.Count("Read answer"), 0);   // the PLC's next byte, EOT, ends it
  }
}

// The count is read as a signed byte, so 0x80 is -128. The number and complement are right, so the
// header still passes; the negative length must then neither store data nor leave the host waiting
// into a timeout.
TEST(PLCSession, NegativeCountStoresNothing) {
  PlcHarness plc;
  plc.AnswerWithRawPacket({0x00, 0xFF, 0x80, 0x30, 0x00, 0xCF});
  EXPECT_EQ(plc.Exchange({0x36}), Bytes{});
  EXPECT_EQ(plc.WithKey("Header CRC Correct. Len=")[0].text, "-128");
  EXPECT_EQ(plc.Count("Read answer"), 0);
}

TEST(PLCSession, NoAckToEnqIsWarnedAndThePacketsGoAllTheSame) {
  PlcHarness plc;
  plc.SkipAckToNextEnq();
  const std::uint64_t t = plc.NowMs();
  EXPECT_EQ(plc.Exchange({0x53, 0x01}), (Bytes{0x53, 0x00}));
  const auto warning = plc.WithKey("PLCSession");
  ASSERT_EQ(warning.size(), 2u);   // the bytes to send, then the warning
  EXPECT_EQ(warning[1].mark, '!');
  EXPECT_EQ(warning[1].text, "No PLC answer! Not received 06 after 05");
  // Log ticks run 5000 ahead of the harness clock. The warning is due 2 ms after the start, for
  // the ENQ's own time on the wire, plus the 3000 ms wait for the ACK.
  EXPECT_EQ(warning[1].tick, 5000u + t + 2 + 3000);   // after the ENQ's write
  EXPECT_EQ(plc.PacketsSent().size(), 1u);
  EXPECT_EQ(plc.state().readings.warningCount, 1);
}

TEST(PLCSession, EnqThatComesLaterThanTheAckAfterEot) {
  PlcHarness plc;
  RawAnswer answer;
  // Each entry of onEot is a delay in milliseconds and the bytes sent then. onAck holds one such
  // list for each ACK of the host in turn: the first answers the ACK to the PLC's ENQ, the next
  // the ACK to its packet.
  answer.onEot = {{0, {kAck}}, {200, {kEnq}}};
  answer.onAck = {{{0, BuildPacket(0, Bytes{0x02, 0x00})}}, {{0, {kEot}}}};
  plc.peer.AnswerNextBlockWith(answer);
  EXPECT_EQ(plc.Exchange({0x02}), (Bytes{0x02, 0x00}));
  EXPECT_EQ(plc.Count("PLCSession"), 1);   // no warning
  const auto reads = plc.WithKey("READ");
  // One read for the ACK to the ENQ, one for the ACK to the packet, and two after the EOT, because
  // ACK and ENQ come apart here; in a clean exchange they arrive in a single read.
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_EQ(reads[2].text, "06   | .");
  EXPECT_EQ(reads[3].text, "05   | .");
  EXPECT_EQ(reads[3].tick - reads[2].tick, 200u);
}

TEST(PLCSession, NoEnqAfterTheAck) {
  PlcHarness plc;
  RawAnswer answer;
  answer.onEot = {{0, {kAck}}};
  plc.peer.AnswerNextBlockWith(answer);
  const std::uint64_t t = plc.NowMs();
  plc.Exchange({0x02});
  const auto warnings = plc.WithKey("PLCSession");
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[1].text, "Not received 5 after 6 - PLC dont want to send acknowledge");
  EXPECT_EQ(plc.Count("Read answer"), 1);   // the PLC sends nothing more
  // 6000 ms of waiting for the ENQ and 1000 ms for a packet. The bound is a lower one because the
  // writes take time on the wire as well.
  EXPECT_GE(plc.NowMs() - t, 6000u + 1000u);
}

// Repeated ENQs and a late ACK (of a packet the host sent, from a PLC with a long scan time)
// before the SOH are logged as packet types and skipped: none is taken for the packet's type.
TEST(PLCSession, RepeatedEnqAndLateAckBeforeTheSohAreSkipped) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> before;
  };
  const Case cases[] = {
      {"three ENQ", {kEnq, kEnq, kEnq}},
      {"a late ACK", {kAck}},
      {"ENQ, a late ACK, ENQ", {kEnq, kAck, kEnq}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    RawAnswer answer;
    RawBurst burst;
    std::uint32_t delay = 0;
    for (std::uint8_t byte : c.before) {
      burst.push_back({delay, {byte}});
      delay += 5;
    }
    burst.push_back({delay + 10, BuildPacket(0, Bytes{0x36, 0x00})});
    answer.onAck = {burst, {{0, {kEot}}}};
    plc.peer.AnswerNextBlockWith(answer);
    EXPECT_EQ(plc.Exchange({0x36}), (Bytes{0x36, 0x00}));
    const auto types = plc.WithKey("READ packet type");
    // The skipped bytes, SOH, then the EOT of the next pass.
    ASSERT_EQ(types.size(), c.before.size() + 2);
    for (std::size_t k = 0; k < c.before.size(); ++k) {
      EXPECT_EQ(types[k].text, c.before[k] == kEnq ? "05   | ." : "06   | .");
    }
    EXPECT_EQ(types[c.before.size()].text, "01   | .");
    EXPECT_EQ(plc.state().readings.warningCount, 0);
  }
}

TEST(PLCSession, WrongCheckByteIsWarnedAndItsDataKept) {
  PlcHarness plc;
  plc.peer.faults.badChecksum = true;
  // The 106 bytes are 5 in front, the COD from its second byte on (99) and 2 behind, which is what
  // the slices below cut out. They travel as packets of 64 and 42 bytes, hence two warnings.
  plc.LoadProgram(Payload(100));   // a COD file of 100 bytes: a program answer of 106 bytes: two packets
  const Bytes answer = plc.Exchange({0x32, 0x01});
  ASSERT_EQ(answer.size(), 106u);
  const Bytes cod = Payload(100);
  EXPECT_EQ(Bytes(answer.begin() + 5, answer.end() - 2), Bytes(cod.begin() + 1, cod.end()));
  const auto wrong = plc.WithKey("Packet CheckSum is Wrong");
  ASSERT_EQ(wrong.size(), 2u);
  EXPECT_EQ(wrong[0].mark, '!');
  EXPECT_EQ(wrong[0].text, "1");   // one too many: the sum is 2
  EXPECT_EQ(plc.Count("CRC CheckSum Correct"), 0);
}

TEST(PLCSession, PlcSilentAfterTheHandshake) {
  PlcHarness plc;
  RawAnswer answer;   // ACK ENQ after EOT, then nothing
  plc.peer.AnswerNextBlockWith(answer);
  EXPECT_EQ(plc.Exchange({0x01}), Bytes{});
  const auto acks = plc.WithKey("WRITE");
  const auto timeout = plc.WithKey("Read answer");
  ASSERT_EQ(timeout.size(), 1u);
  EXPECT_EQ(timeout[0].mark, 'E');
  EXPECT_EQ(timeout[0].text, kReadTimeoutText);
  EXPECT_EQ(timeout[0].tick - acks.back().tick, 1000u);   // 1000 ms after the last ACK
  const auto notPacket = plc.WithKey("Not a data packet");
  ASSERT_EQ(notPacket.size(), 1u);
  EXPECT_EQ(notPacket[0].text, "expected 04 or [01 xx xx ...] ");
  // The timeout is logged as an error, while the missing packet that follows from it is a warning,
  // so each counter rises by one.
  EXPECT_EQ(plc.state().readings.errorCount, 1);
  EXPECT_EQ(plc.state().readings.warningCount, 1);
}

// Once a packet has begun, its bytes are given up after 100 ms without one, not when the
// pass's 1000 ms run out.
TEST(PLCSession, PlcThatStopsInsideAPacketIsGivenUpAfterAByteGap) {
  PlcHarness plc;
  const Bytes data = Payload(64);
  const Bytes packet = BuildPacket(0, data);
  RawAnswer answer;
  // The 20 bytes are the SOH, number, complement and count, then 16 of the 64 data bytes
  // announced. Those 16 are still handed over, and the check byte that never came counts as a
  // wrong sum.
  answer.onAck = {{{0, Bytes(packet.begin(), packet.begin() + 20)}}};   // 16 data bytes
  plc.peer.AnswerNextBlockWith(answer);
  EXPECT_EQ(plc.Exchange({0x32, 0x01}), Bytes(data.begin(), data.begin() + 16));
  const auto timeout = plc.WithKey("Read answer");
  ASSERT_EQ(timeout.size(), 1u);
  EXPECT_EQ(timeout[0].mark, 'E');
  EXPECT_EQ(timeout[0].text, kReadTimeoutText);
  const auto acks = plc.WithKey("WRITE");
  const auto header = plc.WithKey("READ begining");
  ASSERT_EQ(header.size(), 1u);
  EXPECT_EQ(timeout[0].tick - header[0].tick, 100u);   // the 20 bytes came at once
  EXPECT_EQ(acks.back().text, "06");   // no further pass: reception ended
  EXPECT_EQ(plc.Count("Packet CheckSum is Wrong"), 1);
}

// An answer counts as sound only when every one of its packets passed both tests and the
// PLC ended it with EOT: a damaged packet is not made good by a good one after it.
TEST(PLCSession, AnAnswerIsSoundOnlyWhenEveryPacketIs) {
  const Bytes first = BuildPacket(0, Bytes{0x30});
  const Bytes second = BuildPacket(1, Bytes{0x00});
  Bytes damagedFirst = first;
  damagedFirst.back() = static_cast<std::uint8_t>(damagedFirst.back() + 1);
  Bytes damagedSecond = second;
  damagedSecond.back() = static_cast<std::uint8_t>(damagedSecond.back() + 1);
  const Bytes badHeader = {kSoh, 0x00, 0x00, 0x01, 0x30, 0x00};
  struct Case { const char* name; std::vector<Bytes> packets; bool eot; bool sound; };
  const Case cases[] = {
      {"two good packets", {first, second}, true, true},
      {"a damaged packet, then a good one", {damagedFirst, second}, true, false},
      {"a good packet, then a damaged one", {first, damagedSecond}, true, false},
      {"a bad header, then a good packet", {badHeader, second}, true, false},
      {"good packets without EOT", {first, second}, false, false},
      // 02 FB adds up to an odd sum and passes the header test, but a bit of it was changed.
      {"a number and complement that only add up to odd", {{kSoh, 0x02, 0xFB, 0x01, 0x30, 0xCF}, second}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    RawAnswer answer;
    for (const Bytes& packet : c.packets) answer.onAck.push_back({{0, packet}});
    if (c.eot) answer.onAck.push_back({{0, {kEot}}});
    plc.peer.AnswerNextBlockWith(answer);
    plc.OpenPort();
    std::uint8_t received[16] = {};
    bool sound = !c.sound;
    PLCSession(plc.session(), plc.state().link.portHandle.get(), Bytes{0x30, 0x01}.data(), 2,
               received, 16, &sound);
    EXPECT_EQ(sound, c.sound);
  }
}

// The pass's limit decides only when a packet must begin: one whose SOH comes late in the
// pass is read whole on the lines that deliver a packet in parts (on the packet line the
// SOH comes with the whole packet).
TEST(PLCSession, APacketBegunLateInThePassIsReadWhole) {
  struct Case { LineModel line; std::uint32_t delayMs; std::size_t dataBytes; };
  // A 69-byte packet takes about 79 ms on the wire, so one begun at 930 ms ends near 1009, past
  // the pass's 1000 ms. The 7-byte packets take 8 ms: begun at 993 or 996 they end near 1001 and
  // 1004, yet their SOH is in before the limit.
  const Case cases[] = {
      {LineModel::Bytewise, 930, 64}, {LineModel::Fifo, 930, 64}, {LineModel::Usb, 930, 64},
      {LineModel::Bytewise, 960, 64}, {LineModel::Bytewise, 993, 2}, {LineModel::Bytewise, 996, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LineModelName(c.line)) + " " + std::to_string(c.delayMs) + " ms");
    PlcHarness plc;
    plc.peer.SetLine(c.line);
    const Bytes data = Payload(c.dataBytes);
    RawAnswer answer;
    answer.onAck = {{{c.delayMs, BuildPacket(0, data)}}, {{0, {kEot}}}};
    plc.peer.AnswerNextBlockWith(answer);
    plc.OpenPort();
    Bytes received(100);
    bool sound = false;
    const int n = PLCSession(plc.session(), plc.state().link.portHandle.get(),
                             Bytes{0x36}.data(), 1, received.data(), 100, &sound);
    // The buffer was made larger than any of these answers; cutting it to the returned count lets
    // one comparison check both length and content.
    received.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(received, data);
    EXPECT_TRUE(sound);
    EXPECT_FALSE(plc.Logged("Read answer"));
  }
}

// Valid packets that never end in EOT: given up as damaged once more data came than the
// largest program's read-back holds, with a bounded log.
TEST(PLCSession, AnAnswerThatNeverEndsIsGivenUp) {
  PlcHarness plc;
  RawAnswer answer;
  // 400 packets of 64 bytes make 25600, well over the 20000 at which the host gives up. The cast
  // wraps the numbers after 255 as a real sender's would, so every packet is valid by itself.
  for (int k = 0; k < 400; ++k) {
    answer.onAck.push_back({{0, BuildPacket(static_cast<std::uint8_t>(k), Payload(64))}});
  }
  plc.peer.AnswerNextBlockWith(answer);
  plc.OpenPort();
  Bytes received(20000);
  bool sound = true;
  const int n = PLCSession(plc.session(), plc.state().link.portHandle.get(), Bytes{0x32, 0x01}.data(),
                           2, received.data(), 20000, &sound);
  EXPECT_FALSE(sound);
  EXPECT_EQ(n, 20000);
  const auto tooLong = plc.WithKey("Read answer");
  ASSERT_EQ(tooLong.size(), 1u);
  EXPECT_EQ(tooLong[0].mark, 'E');
  EXPECT_EQ(tooLong[0].text, kAnswerTooLongText);
  // 313 packets are the first to exceed 20000 bytes (313 * 64 = 20032); the bound of 314 leaves
  // room for one read more.
  EXPECT_LE(plc.Count("READ packet type"), 20000 / 64 + 2);   // 313 packets, not 400
}

TEST(PLCSession, AnswerBeyondTheCapacityIsReadAndDropped) {
  PlcHarness plc;
  plc.LoadProgram(Payload(300));   // a program answer of 306 bytes in 5 packets
  const Bytes full = plc.Exchange({0x32, 0x01});
  ASSERT_EQ(full.size(), 306u);
  // The second argument is the capacity of the answer buffer: the first 70 bytes are kept, which
  // ends inside the second packet, and the rest is read but not stored.
  const Bytes cut = plc.Exchange({0x32, 0x01}, 70);
  EXPECT_EQ(cut, Bytes(full.begin(), full.begin() + 70));
  // Reception went on to the PLC's EOT: every packet of both answers was acknowledged.
  EXPECT_EQ(plc.Count("CRC CheckSum Correct"), 10);
  EXPECT_EQ(plc.Count("Read answer"), 0);
  EXPECT_EQ(plc.Exchange({0x32, 0x01}, 0), Bytes{});
}

TEST(PLCSession, SilentPlcRunsThroughEveryTimeLimit) {
  PlcHarness plc;
  plc.GoSilent();
  plc.OpenPort();
  const std::uint64_t t = plc.NowMs();
  EXPECT_EQ(plc.Exchange({0x04}), Bytes{});
  const std::vector<std::string> warnings = {
      "No PLC answer! Not received 06 after 05", "Not received 6 after packet",
      "Not received 6 after end of data", "Not received 5 after 6 - PLC dont want to send acknowledge"};
  auto lines = plc.WithKey("PLCSession");
  // The payload line comes first, then one warning for each of the four missed replies, in the
  // order of the handshake, so warning k is at index k + 1.
  ASSERT_EQ(lines.size(), 5u);
  for (std::size_t k = 0; k < warnings.size(); ++k) EXPECT_EQ(lines[k + 1].text, warnings[k]);
  EXPECT_EQ(plc.Count("Read answer"), 1);
  // ENQ 2 ms + 3000, packet 7 ms + 50, EOT 2 ms + 1000 + 6000, ACK 2 ms + 1000.
  EXPECT_EQ(plc.NowMs() - t, 2u + 3000 + 7 + 50 + 2 + 1000 + 6000 + 2 + 1000);
  // The four warnings above and a fifth for the data packet that never came; the one error is the
  // read timeout.
  EXPECT_EQ(plc.state().readings.warningCount, 5);
  EXPECT_EQ(plc.state().readings.errorCount, 1);
}

TEST(PLCSession, MissingAckForOnePacket) {
  PlcHarness plc;
  plc.peer.faults.dropAck = 2;
  // 200 bytes are three full packets and one of 8. A lost ACK is warned about once, and the
  // packets after it still go out.
  plc.Exchange(Payload(200));
  EXPECT_EQ(plc.PacketsSent().size(), 4u);
  const auto lines = plc.WithKey("PLCSession");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "Not received 6 after packet");
}

TEST(PLCSession, HeaderInSingleBytesIsAwaitedWhole) {
  PlcHarness plc;
  plc.peer.faults.split = 1;
  EXPECT_EQ(plc.Exchange({0x04}), (Bytes{0x04, 0x00}));
  EXPECT_FALSE(plc.Logged("Header CRC Incorrect"));
  // The first 15 characters are five bytes as "XX " each, the least that the header test needs.
  // The text is cut there because the check byte need not have arrived in the same read.
  EXPECT_EQ(plc.WithKey("READ begining").at(0).text.substr(0, 15), "00 FF 02 04 00 ");
}

// Without a port the call returns 0 bytes and logs a single read failure. The flag for a sound
// answer is left out here, so callers may omit it.
TEST(PLCSession, InvalidHandleEnds) {
  PlcHarness plc;
  Bytes answer(10);
  const std::uint8_t command = 0x04;
  EXPECT_EQ(PLCSession(plc.session(), nullptr, &command, 1, answer.data(), 10), 0);
  EXPECT_EQ(plc.Count("Read answer"), 1);
}

}  // namespace
}  // namespace velunor::test
