// The text commands against the simulated PLC: bytes sent, replies read, log lines.
#include <gtest/gtest.h>

#include "PlcHarness.h"
#include "plc/SerialLink.h"
#include "plc/TextCommands.h"

namespace velunor::test {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(SendControl, SendsTheCommandAndReadsTheReplyIntoReplyBuffer) {
  PlcHarness plc;
  plc.OpenPort();
  // The reply's ten bytes hold this reply alone; the block answer's bytes after them stay.
  std::fill_n(plc.state().link.ReplyBuffer.begin(), 11, 'x');
  EXPECT_EQ(SendControl(plc.session(), "CR\r", "Send CR", "Read CC"), 4);
  EXPECT_EQ(plc.Writes().back(), Bytes("CR\r"));
  EXPECT_EQ(std::string(plc.state().link.ReplyBuffer.begin(), plc.state().link.ReplyBuffer.begin() + 11),
            std::string("CC\r\n\0\0\0\0\0\0x", 11));
  const auto sent = plc.WithKey("Send CR");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "43 52 0D   | CR.");
  const auto read = plc.WithKey("Read CC");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].text, "43 43 0D 0A   | CC..");
  EXPECT_EQ(read[0].tick, 5008u);   // 3 bytes out, 4 bytes back at 9600 baud: 8.0 ms
}

TEST(SendControl, NoReplyIsLoggedWithCountZero) {
  PlcHarness plc;
  plc.GoSilent();
  plc.OpenPort();
  EXPECT_EQ(SendControl(plc.session(), "CQ\r", "Send CQ", "Read E1"), 0);
  const auto read = plc.WithKey("Read E1");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].text, "  | ");
  EXPECT_EQ(plc.Count("WaitForByte()"), 1);
}

TEST(SendCommand, AppendsCarriageReturnAndTerminatesTheReply) {
  PlcHarness plc;
  plc.peer.dm[21] = 300;
  plc.OpenPort();
  std::string reply = "old";
  EXPECT_TRUE(SendCommand(plc.session(), "RD DM21", reply, 80));
  EXPECT_EQ(reply, "00300\r\n");
  EXPECT_EQ(plc.Writes().back(), Bytes("RD DM21\r"));
  const auto send = plc.WithKey("Send");
  ASSERT_EQ(send.size(), 1u);
  EXPECT_EQ(send[0].mark, ' ');
  EXPECT_EQ(plc.WithKey("Receive")[0].text, "30 30 33 30 30 0D 0A   | 00300..");
}

TEST(SendCommand, ReadsAtMostSizeMinusOneBytes) {
  PlcHarness plc;
  plc.peer.ScriptTextReplies({"0123456789"});
  plc.OpenPort();
  std::string reply;
  EXPECT_TRUE(SendCommand(plc.session(), "RD 3100", reply, 5));
  EXPECT_EQ(reply, "0123");
}

TEST(SendCommand, LongCommandIsCutTo30Characters) {
  PlcHarness plc;
  plc.OpenPort();
  std::string reply;
  SendCommand(plc.session(), std::string(40, 'A'), reply, 80);
  EXPECT_EQ(plc.Writes().back(), Bytes(std::string(30, 'A') + "\r"));
}

TEST(SendCommand, NoReplyReturnsFalse) {
  PlcHarness plc;
  plc.GoSilent();
  plc.OpenPort();
  std::string reply = "old";
  EXPECT_FALSE(SendCommand(plc.session(), "RD T48", reply, 80));
  EXPECT_EQ(reply, "");
}

struct DmCase {
  const char* name;
  std::vector<std::string> replies;   // one per attempt; "" is no reply
  std::int32_t value;
  int commands;
  const char* warning;                // "" when none
};

const DmCase kDmCases[] = {
    {"first two agree", {"00300\r\n", "00300\r\n"}, 300, 2, ""},
    {"ninth and tenth agree",
     {"1\r\n", "2\r\n", "3\r\n", "4\r\n", "5\r\n", "6\r\n", "7\r\n", "8\r\n", "9\r\n", "9\r\n"},
     9, 10, ""},
    {"never agree",
     {"1\r\n", "2\r\n", "3\r\n", "4\r\n", "5\r\n", "6\r\n", "7\r\n", "8\r\n", "9\r\n", "10\r\n"},
     -1, 10, "10 times error of read DM21"},
    {"letters twice", {"E1\r\n", "E1\r\n"}, -1, 2, "2 times Error read DM21"},
    {"nothing after a number counts as -1", {"00300\r\n", "", ""}, -1, 3,
     "2 times Error read DM21"},
    {"zero is a value", {"00000\r\n", "00000\r\n"}, 0, 2, ""},
};

TEST(ReadDM, AttemptsUntilTwoAnswersAgree) {
  for (const DmCase& c : kDmCases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    plc.peer.ScriptTextReplies(c.replies);
    plc.OpenPort();
    const std::size_t before = plc.Writes().size();
    EXPECT_EQ(ReadDM(plc.session(), 21), c.value);
    const auto writes = plc.Writes();
    EXPECT_EQ(writes.size() - before, static_cast<std::size_t>(c.commands));
    for (std::size_t k = before; k < writes.size(); ++k) EXPECT_EQ(writes[k], Bytes("RD DM21\r"));
    EXPECT_EQ(plc.Count("RD DM21"), c.commands);
    EXPECT_FALSE(plc.Logged("Send"));
    if (*c.warning) {
      const auto warnings = plc.WithKey(c.warning);
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].mark, '!');
      EXPECT_EQ(warnings[0].text, "-1");
      EXPECT_EQ(plc.state().readings.warningCount, 1);
    } else {
      EXPECT_EQ(plc.state().readings.warningCount, 0);
    }
  }
}

TEST(ReadDM, ReplySplitAcrossReadsIsAbsorbedByTheAgreementRule) {
  // The PLC's reply arrives in pieces of 3 bytes: the first read takes "003", the next
  // attempt reads "00\r" left over, and so on until two consecutive readings agree.
  PlcHarness plc;
  plc.peer.dm[21] = 300;
  plc.peer.faults.split = 3;
  plc.OpenPort();
  EXPECT_EQ(ReadDM(plc.session(), 21), 300);
}

TEST(ReadDM, TimingOfOneAttempt) {
  PlcHarness plc;
  plc.peer.dm[20] = 7;
  plc.OpenPort();
  const auto start = plc.NowMs();
  EXPECT_EQ(ReadDM(plc.session(), 20), 7);
  // Each attempt: 8 bytes out (9.2 ms, the write returns at 10), "00007\r\n" back by 17.2,
  // then the 50 ms pause: 67.2 ms.
  EXPECT_EQ(plc.NowMs() - start, 134u);
  const auto lines = plc.WithKey("RD DM20");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].tick, 5000u + start + 17);
  EXPECT_EQ(lines[1].tick, 5000u + start + 84);   // 67.2 + 17.2
}

TEST(ReadDM, PlcErrorForOneWord) {
  PlcHarness plc;
  plc.peer.faults.dmError = {100};
  plc.peer.dm[100] = 5;
  plc.OpenPort();
  EXPECT_EQ(ReadDM(plc.session(), 100), -1);
  EXPECT_TRUE(plc.Logged("2 times Error read DM100"));
}

TEST(GreetingTest, JudgesTheSecondReplyAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;   // to the CR commands
    bool passes;
  };
  const Case cases[] = {
      {"CC twice", {"CC\r\n", "CC\r\n"}, true},
      {"stray byte then C", {"", "xC\r\n"}, true},
      {"CF passes on its first byte", {"", "CF\r\n"}, true},
      {"CC then nothing fails: the PLC has gone silent", {"CC\r\n", "", ""}, false},
      {"nothing at all (a silent PLC is not asked again)", {"", ""}, false},
      {"E1 twice", {"E1\r\n", "E1\r\n"}, false},
      {"one byte is not judged with the bytes before it", {"xC\r\n", "E"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    plc.state().options.repeatExchanges = false;
    plc.peer.ScriptTextReplies(c.replies);
    plc.OpenPort();
    EXPECT_EQ(GreetingTest(plc.session()), c.passes);
    // An unanswered second CR is sent once more, in case its reply was only late.
    EXPECT_EQ(plc.Count("Send CR"), static_cast<int>(c.replies.size()));
    EXPECT_EQ(plc.Count("Read CC"), static_cast<int>(c.replies.size()));
  }
}

// With the run's repeats on, a judged CR whose reply does not pass is asked again, up to three
// times: a reply the line spoiled (E1, a stray byte) is asked again as one that never came.
TEST(GreetingTest, AFailedSecondReplyIsAskedAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;   // to the CR commands
    bool passes;
  };
  const Case cases[] = {
      {"E1 once, then CC", {"CC\r\n", "E1\r\n", "CC\r\n"}, true},
      {"E1 twice, then CC", {"CC\r\n", "E1\r\n", "E1\r\n", "CC\r\n"}, true},
      {"E1 three times fails", {"CC\r\n", "E1\r\n", "E1\r\n", "E1\r\n"}, false},
      {"a damaged reply then CC", {"CC\r\n", "\x7f\r\n", "CC\r\n"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    std::vector<std::string> replies = c.replies;
    replies.push_back("E1\r\n");   // anything asked beyond the script fails
    plc.peer.ScriptTextReplies(replies);
    plc.OpenPort();
    EXPECT_EQ(GreetingTest(plc.session()), c.passes);
    EXPECT_EQ(plc.Count("Send CR"), static_cast<int>(c.replies.size()));
  }
}

TEST(GreetingTest, TheTwoExchangesAre100MsApart) {
  PlcHarness plc;
  plc.OpenPort();
  EXPECT_TRUE(GreetingTest(plc.session()));
  const auto writes = plc.wire;
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].atMs - writes[0].atMs, 8u + 100u);   // "CC\r\n" is in at 8.0 ms
}

TEST(FinalTest, NeedsCAsBothFirstBytes) {
  struct Case { const char* buffer; bool passes; };
  const Case cases[] = {{"CC\r\n", true}, {"CF\r\n", false}, {"xC", false}, {"\0\0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buffer);
    PlcHarness plc;
    std::copy_n(c.buffer, 2, plc.state().link.ReplyBuffer.begin());
    EXPECT_EQ(FinalTestPassed(plc.state()), c.passes);
  }
}

TEST(FinalTest, NoRestartPlcFailsAfterAStart) {
  PlcHarness plc;
  plc.peer.faults.noRestart = true;
  plc.OpenPort();
  SendControl(plc.session(), "CR\r", "Send CR", "Read CC");
  EXPECT_TRUE(FinalTestPassed(plc.state()));
  plc.Exchange({0x00, 0x00});
  plc.Exchange({0x00, 0x01});
  SendControl(plc.session(), "CR\r", "Send CR", "Read CC");
  EXPECT_FALSE(FinalTestPassed(plc.state()));
}

TEST(ReadRelayWord, ReplyBeginningWithOneSetsTheBit) {
  PlcHarness plc;
  std::vector<std::string> replies(16, "0\r\n");
  replies[0] = "1\r\n";
  replies[3] = "10\r\n";
  replies[5] = "01\r\n";
  replies[15] = "1";
  plc.peer.ScriptTextReplies(replies);
  plc.OpenPort();
  EXPECT_EQ(ReadRelayWord(plc.session()), 0x8009);
  const auto writes = plc.Writes();
  ASSERT_EQ(writes.size(), 16u);
  EXPECT_EQ(writes[0], Bytes("RD 3100\r"));
  EXPECT_EQ(writes[15], Bytes("RD 3115\r"));
  const auto word = plc.WithKey("R3100");
  ASSERT_EQ(word.size(), 1u);
  EXPECT_EQ(word[0].text, "09 80   | ..");   // low byte first
}

// A relay read that gets no reply (twice: one that did not come in time is asked again),
// or one beginning with neither '0' nor '1', makes the whole word unreadable: taking it as
// "off" would zero the instrument's flags.
TEST(ReadRelayWord, AnUnansweredReadMakesTheWordUnreadable) {
  struct Case { int relay; std::vector<std::string> replies; std::size_t commands; };
  const Case cases[] = {{4, {"", ""}, 17}, {5, {"E1\r\n"}, 16}, {15, {"\r\n"}, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relay);
    PlcHarness plc;
    plc.state().options.repeatExchanges = false;
    std::vector<std::string> replies(16, "1\r\n");
    replies.erase(replies.begin() + c.relay);
    replies.insert(replies.begin() + c.relay, c.replies.begin(), c.replies.end());
    plc.peer.ScriptTextReplies(replies);
    plc.OpenPort();
    EXPECT_EQ(ReadRelayWord(plc.session()), -1);
    EXPECT_EQ(plc.Writes().size(), c.commands);   // every relay is still asked
    const auto warning = plc.WithKey("Error read relay " + std::to_string(3100 + c.relay));
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_EQ(warning[0].mark, '!');
  }
}

// With the run's repeats on, a relay whose reply does not parse (the E1 a PLC gives a command
// the line damaged, a reply of other bytes) is asked again, up to three times in all.
TEST(ReadRelayWord, AReplyThatDoesNotParseIsAskedAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;   // to the reads of relay 3105
    std::int32_t word;
  };
  const Case cases[] = {
      {"E1 once", {"E1\r\n", "1\r\n"}, 0xFFFF},
      {"E1 twice", {"E1\r\n", "E1\r\n", "0\r\n"}, 0xFFDF},
      {"nothing, then a stray byte, then the reply", {"", "x\r\n", "1\r\n"}, 0xFFFF},
      {"three replies that do not parse", {"E1\r\n", "E1\r\n", "E1\r\n"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    std::vector<std::string> replies(16, "1\r\n");
    replies.erase(replies.begin() + 5);
    replies.insert(replies.begin() + 5, c.replies.begin(), c.replies.end());
    plc.peer.ScriptTextReplies(replies);
    plc.OpenPort();
    EXPECT_EQ(ReadRelayWord(plc.session()), c.word);
    EXPECT_EQ(plc.Writes().size(), 15 + c.replies.size());
  }
}

TEST(ReadRelayWord, ReadsTheRelaysOfTheSimulatedPlc) {
  PlcHarness plc;
  plc.peer.relays[3101] = true;
  plc.peer.relays[3114] = true;
  plc.OpenPort();
  EXPECT_EQ(ReadRelayWord(plc.session()), 0x4002);
}

TEST(ParseT48Reply, ThirdFieldBeginningWithZero) {
  struct Case { const char* reply; std::int32_t value; };
  const Case cases[] = {
      {"0,00000,00300\r\n", 300},
      {"1,00120,00300\r\n", 300},
      {"0,00000,12345\r\n", -1},   // five digits beginning 1 to 9
      {"0,00000,\r\n", -1},        // the third field is the line end only
      {"0,00000,", -1},            // empty third field
      {"0,00300\r\n", -1},         // one comma
      {"0,0,", -1},                // four characters
      {"a,b,0", 0},
      {"E1\r\n", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(ParseT48Reply(c.reply), c.value);
  }
}

TEST(ReadT48, ReadsThePresetOfTheSimulatedPlc) {
  PlcHarness plc;
  plc.peer.t48Preset = 300;
  plc.OpenPort();
  EXPECT_EQ(ReadT48(plc.session()), 300);
  EXPECT_EQ(plc.Writes().back(), Bytes("RD T48\r"));
  EXPECT_EQ(plc.WithKey("Receive")[0].text,
            "30 2C 30 30 33 30 30 2C 30 30 33 30 30 0D 0A   | 0,00300,00300..");
}

TEST(ReadT48, NoReplyGivesMinusOne) {
  PlcHarness plc;
  plc.GoSilent();
  plc.OpenPort();
  EXPECT_EQ(ReadT48(plc.session()), -1);
}

// A preset the reply does not carry in the form read (12345 has no leading 0), or no reply,
// reads as -1 with a warning, so the change list can say it was not read.
TEST(ReadT48, AnUnreadablePresetIsWarned) {
  struct Case { std::vector<std::string> replies; std::size_t commands; };
  const Case cases[] = {{{"0,12345,12345\r\n"}, 1}, {{"", ""}, 2}, {{"E1\r\n"}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replies.front());
    PlcHarness plc;
    plc.state().options.repeatExchanges = false;
    plc.peer.ScriptTextReplies(c.replies);
    plc.OpenPort();
    EXPECT_EQ(ReadT48(plc.session()), -1);
    EXPECT_EQ(plc.Writes().size(), c.commands);
    const auto warning = plc.WithKey("Error read T48");
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_EQ(warning[0].mark, '!');
  }
}

// With the run's repeats on, a T48 reply that does not parse is asked again, up to three
// times in all; the preset of the first that parses is taken.
TEST(ReadT48, AReplyThatDoesNotParseIsAskedAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    std::int32_t preset;
  };
  const Case cases[] = {
      {"E1 once", {"E1\r\n", "0,00000,00300\r\n"}, 300},
      {"a preset in another form, then E1, then the reply",
       {"0,12345,12345\r\n", "E1\r\n", "1,00120,00300\r\n"}, 300},
      {"nothing, then E1, then the reply", {"", "E1\r\n", "0,00000,00300\r\n"}, 300},
      {"three replies that do not parse", {"E1\r\n", "E1\r\n", "E1\r\n"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    std::vector<std::string> replies = c.replies;
    replies.push_back("0,00000,00999\r\n");   // a fourth read would take this
    plc.peer.ScriptTextReplies(replies);
    plc.OpenPort();
    EXPECT_EQ(ReadT48(plc.session()), c.preset);
    EXPECT_EQ(plc.Writes().size(), c.replies.size());
    EXPECT_EQ(plc.Logged("Error read T48"), c.preset == -1);
  }
}

// A reply is whole only at CR LF: a lone LF, a lone CR or LF CR is not the line end.
TEST(EndsInCrLf, OnlyCrThenLfEndsAReply) {
  struct Case { const char* text; bool ends; };
  const Case cases[] = {{"0\r\n", true}, {"\r\n", true}, {"0\n", false}, {"0\r", false},
                        {"0\n\r", false}, {"\n", false}, {"", false}, {"01\n23", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    EXPECT_EQ(EndsInCrLf(std::span<const std::uint8_t>(
                  reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
              c.ends);
  }
}

// A reply that holds a lone LF is read on to its CR LF: "12\n" is no line end.
TEST(SendCommand, AReplyIsNotCutAtALoneLf) {
  for (LineModel line : kAllLineModels) {
    SCOPED_TRACE(LineModelName(line));
    PlcHarness plc;
    plc.peer.SetLine(line);
    plc.peer.faults.split = 3;   // "12\n", then "34\r", then "\n"
    plc.peer.ScriptTextReplies({"12\n34\r\n"});
    plc.OpenPort();
    std::string reply;
    EXPECT_TRUE(SendCommand(plc.session(), "RD T48", reply, 80));
    EXPECT_EQ(reply, "12\n34\r\n");
  }
}

// A PLC that answers every text command late (a long scan time): every value read is its
// own, never the reply to an earlier command, on every line model; the first late reply is
// noticed and from then on replies are awaited long enough.
TEST(TextCommands, RepliesOfASlowPlcAreNeverTakenForALaterCommand) {
  const std::uint32_t latencies[] = {0, 60, 90, 100, 105, 111, 150, 300, 900};
  for (LineModel line : kAllLineModels) {
    for (std::uint32_t latency : latencies) {
      SCOPED_TRACE(std::string(LineModelName(line)) + " " + std::to_string(latency) + " ms");
      PlcHarness plc;
      plc.peer.SetLine(line);
      plc.peer.latencyMs = latency;
      plc.peer.dm[100] = 4660;
      plc.peer.dm[108] = 7;
      for (int k = 0; k < 16; ++k) plc.peer.relays[3100 + k] = ((0x0F0F >> k) & 1) != 0;
      plc.peer.t48Preset = 250;
      plc.OpenPort();
      EXPECT_EQ(ReadDM(plc.session(), 100), 4660);
      EXPECT_EQ(ReadRelayWord(plc.session()), 0x0F0F);
      EXPECT_EQ(ReadT48(plc.session()), 250);
      EXPECT_EQ(ReadDM(plc.session(), 108), 7);
      // Near 100 ms the wire time decides; well inside and well beyond it, the log says.
      if (latency <= 60) {
        EXPECT_FALSE(plc.Logged(kLateReplyKey));
      }
      if (latency >= 150) {
        EXPECT_TRUE(plc.Logged(kLateReplyKey));
      }
    }
  }
}

}  // namespace
}  // namespace velunor::test
