// A byte damaged on the line, in a text reply and in a read-back packet, on the virtual
// clock: with parity marks (the host's port sees the damage) the reply or packet counts as
// not received and the log names it; without them (a line with no parity checks) the
// protocol's own tests take their usual road. The read-back is then run again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "core/Session.h"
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

}  // namespace
}  // namespace velunor::test
