// A byte damaged on the line, in a text reply and in a read-back packet, on the virtual
// clock: with parity marks (the host's port sees the damage) the reply or packet counts as
// not received and the log names it; without them (a line with no parity checks) the
// protocol's own tests take their usual road. The read-back is then run again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "core/ForwardingPort.h"
#include "core/Session.h"
#include "plc/BlockProtocol.h"
#include "plc/ProgramReadBack.h"
#include "plc/TextCommands.h"

namespace velunor::test {
namespace {

void Marks(PlcHarness& plc, bool on) {
  LineNoise noise;
  noise.parityMarks = on;
  plc.peer.SetNoise(noise);
}

TEST(DamagedBytes, AMarkedTextReplyIsNotReceived) {
  for (bool marks : {true, false}) {
    SCOPED_TRACE(marks ? "marked" : "unmarked");
    PlcHarness plc;
    Marks(plc, marks);
    plc.OpenPort();
    plc.peer.DamageSentByte(2);   // "CC\r\n" arrives with its second C damaged
    const int count = SendCr(plc.session());
    const auto& reply = plc.state().link.ReplyBuffer;
    if (marks) {
      EXPECT_EQ(count, 0);
      EXPECT_EQ(reply[0], 0);
      ASSERT_EQ(plc.WithKey("Line").size(), 1u);
      EXPECT_EQ(plc.WithKey("Line")[0].text, "parity error");
    } else {
      EXPECT_EQ(count, 4);
      EXPECT_EQ(reply[1], 'B');   // what a line without checks hands over
      EXPECT_FALSE(plc.Logged("Line"));
    }
  }
}

TEST(DamagedBytes, ADmDigitDamagedNeverBecomesTheValue) {
  for (bool marks : {true, false}) {
    SCOPED_TRACE(marks ? "marked" : "unmarked");
    PlcHarness plc;
    Marks(plc, marks);
    plc.peer.dm[21] = 123;
    plc.OpenPort();
    plc.peer.DamageSentByte(3);   // "00123": the '1' arrives as '0'
    EXPECT_EQ(ReadDM(plc.session(), 21), 123);
    EXPECT_EQ(plc.Logged("Line"), marks);
  }
}

struct ReadBackCase {
  const char* name;
  bool marks;
  bool repeat;
  ReadBack result;
  int attempts;
};

const ReadBackCase kReadBackCases[] = {
    {"marked, repeated", true, true, ReadBack::Whole, 2},
    {"unmarked, repeated", false, true, ReadBack::Whole, 2},
    {"marked, single pass", true, false, ReadBack::Damaged, 1},
    {"unmarked, single pass", false, false, ReadBack::Damaged, 1},
};

TEST(DamagedBytes, AReadBackPacketWithADamagedByteIsReadAgain) {
  for (const ReadBackCase& c : kReadBackCases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    SyntheticCod cod;
    plc.LoadProgram(cod.Build());
    Marks(plc, c.marks);
    plc.state().options.repeatExchanges = c.repeat;
    // Past the short answers of the first seven commands: a byte of the program.
    plc.peer.DamageSentByte(400);
    EXPECT_EQ(ReadProgramBack(plc.session(), PlcHarness::kPortName, kReadingStepStatus),
              c.result);
    EXPECT_EQ(plc.state().record.readBackAttempts, c.attempts);
    EXPECT_EQ(plc.Count("Read-back"), c.attempts - 1);
    EXPECT_EQ(plc.Logged("Line"), c.marks);
    if (c.result == ReadBack::Whole) {
      EXPECT_EQ(plc.state().readings.errorCount + plc.state().readings.warningCount, 0);
    }
  }
}

// A port whose line checks report `faults` once, for the first bytes read after they are
// armed: the kinds of damage a UART reports besides parity.
class FaultReportingPort final : public ForwardingPort {
 public:
  FaultReportingPort(std::unique_ptr<SerialPort> inner, const unsigned& armed)
      : ForwardingPort(std::move(inner)), armed_(armed) {}
  std::size_t Read(std::span<std::uint8_t> into) override {
    const std::size_t n = ForwardingPort::Read(into);
    if (n > 0 && armed_ != 0 && !given_) {
      pending_ |= armed_;
      given_ = true;
    }
    return n;
  }
  unsigned TakeLineFaults() override {
    const unsigned faults = pending_ | ForwardingPort::TakeLineFaults();
    pending_ = 0;
    return faults;
  }

 private:
  const unsigned& armed_;
  unsigned pending_ = 0;
  bool given_ = false;
};

// Framing errors and overruns are damage as parity errors are: the reply they spoil counts as
// not received, and the log names each kind.
TEST(DamagedBytes, EveryKindOfLineFaultSpoilsTheReply) {
  struct Case {
    unsigned fault;
    const char* logged;
  };
  const Case cases[] = {{kParityError, "parity error"},
                        {kFramingError, "framing error"},
                        {kReceiveOverrun, "receive overrun"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    PlcHarness plc;
    unsigned armed = 0;
    auto inner = plc.t.ports.open;
    plc.t.ports.open = [inner, &armed](const std::string& name, std::string& reason) -> std::unique_ptr<SerialPort> {
      auto port = inner(name, reason);
      if (!port) return port;
      return std::make_unique<FaultReportingPort>(std::move(port), armed);
    };
    plc.OpenPort();
    armed = c.fault;
    EXPECT_EQ(SendCr(plc.session()), 0);
    const auto line = plc.WithKey("Line");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].text, c.logged);
    EXPECT_EQ(line[0].mark, '!');
  }
}

// Two DM replies damaged alike ("00123" arriving as "00023" twice): two replies that agree
// never make a damaged value the word's; as two replies that did not come, they leave the
// word unread (the file's value stays).
TEST(DamagedBytes, TwoDmRepliesDamagedAlikeAreNotTheValue) {
  PlcHarness plc;
  Marks(plc, true);
  plc.peer.dm[21] = 123;
  plc.OpenPort();
  plc.peer.DamageSentByte(3);       // the first reply's '1'
  plc.peer.DamageSentByte(7 + 3);   // the second reply's '1'
  EXPECT_EQ(ReadDM(plc.session(), 21), -1);
  EXPECT_TRUE(plc.Logged("2 times Error read DM21"));
  EXPECT_EQ(plc.Count("Line"), 2);
}

// Two damaged bytes in one packet whose changes cancel in its sum (10 arriving as 11 and 11
// as 10): the check byte passes, but the marks make the packet and the answer unsound.
TEST(DamagedBytes, DamageThatCancelsInTheSumStillSpoilsThePacket) {
  for (bool marks : {true, false}) {
    SCOPED_TRACE(marks ? "marked" : "unmarked");
    PlcHarness plc;
    Marks(plc, marks);
    plc.OpenPort();
    const std::uint8_t data[] = {0x30, 0x10, 0x11, 0x00};
    std::vector<std::uint8_t> packet = BuildPacket(0, data);
    packet.erase(packet.begin());   // AnswerWithRawPacket puts the SOH in front
    plc.AnswerWithRawPacket(packet);
    // The PLC sends ACK, ACK, ACK ENQ, then SOH 00 FF 04 30 10 11: its 10th and 11th bytes.
    plc.peer.DamageSentByte(10);
    plc.peer.DamageSentByte(11);
    std::vector<std::uint8_t> answer(16);
    bool sound = true;
    ExchangeDetail detail;
    const int n = PLCSession(plc.session(), plc.state().link.portHandle.get(), data, 1,
                             answer.data(), 16, &sound, &detail);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(answer[1], 0x11);
    EXPECT_EQ(answer[2], 0x10);
    EXPECT_FALSE(plc.Logged("Packet CheckSum is Wrong"));
    // Without the line's checks nothing can tell.
    EXPECT_EQ(sound, !marks);
    EXPECT_EQ(detail.packets.size(), marks ? 0u : 1u);
  }
}

// The read-back's attempts are pieced together packet by packet: a damaged packet in one
// attempt is filled in by the next; a packet damaged in every attempt leaves the program
// unread after the third, and the single pass makes one.
TEST(DamagedBytes, AReadBackIsPiecedTogetherFromItsAttempts) {
  struct Case {
    const char* name;
    std::vector<int> damaged;   // per attempt, the byte of the program answer damaged (0: none)
    bool repeat;
    bool whole;
    int attempts;
    bool pieced;
  };
  const Case cases[] = {
      {"one damaged packet, then a whole attempt", {400, 0}, true, true, 2, false},
      {"another packet damaged in each of two", {400, 900}, true, true, 2, true},
      {"the same packet twice, then another", {400, 400, 900}, true, true, 3, true},
      {"the same packet in all three", {400, 400, 400}, true, false, 3, false},
      {"the first packet in two, the last in the third", {10, 10, 1480}, true, true, 3, true},
      {"single pass", {400, 900}, false, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One clean read-back tells how many bytes an attempt sends and where its answer begins.
    long perAttempt = 0;
    long answerStarts = 0;
    {
      PlcHarness clean;
      clean.LoadProgram(SyntheticCod{}.Build());
      DownloadProgram(clean.session(), PlcHarness::kPortName, kReadingStepStatus);
      perAttempt = clean.peer.bytesSent();
      answerStarts = perAttempt - static_cast<long>(clean.state().link.readBackLength);
    }
    PlcHarness plc;
    plc.LoadProgram(SyntheticCod{}.Build());
    Marks(plc, true);
    plc.state().options.repeatExchanges = c.repeat;
    for (std::size_t k = 0; k < c.damaged.size(); ++k) {
      if (c.damaged[k] > 0) plc.peer.DamageSentByte(static_cast<long>(k) * perAttempt + answerStarts + c.damaged[k]);
    }
    ReadProgramBack(plc.session(), PlcHarness::kPortName, kReadingStepStatus);
    EXPECT_EQ(plc.state().record.readBackAttempts, c.attempts);
    EXPECT_EQ(plc.state().link.readBackWhole, c.whole);
    EXPECT_EQ(plc.state().link.readBackAssembled, c.pieced);
    EXPECT_EQ(plc.Count("Read-back") - (c.attempts - 1), c.pieced ? 1 : 0);
    if (c.whole) {
      std::vector<std::uint8_t> expected = SyntheticCod{}.Build();
      expected[0] = 0x02;
      EXPECT_EQ(CodFileOfReadBack(plc.state()), std::string(expected.begin(), expected.end()));
    }
  }
}

}  // namespace
}  // namespace velunor::test
