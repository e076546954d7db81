// The transfer on the simulated PLC: the programming test on the write's answer, the final
// test on the text replies after the restart, and what the report gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "core/ControlIds.h"
#include "app/ExitStatus.h"
#include "image/CodFile.h"
#include "plc/BlockProtocol.h"
#include "update/RunEnding.h"
#include "update/TransferProgram.h"

namespace velunor::test {
namespace {

// A PLC running its program, and a sealed image of a new one ready to go, the port open.
struct Transfer {
  PlcHarness plc;
  std::vector<std::uint8_t> file;
  Transfer() {
    SyntheticCod running;
    plc.LoadProgram(running.Build());
    SyntheticCod fresh;
    fresh.serial = 1234;
    fresh.fillerSeed = 3;
    file = fresh.Build();
    const std::string path = plc.t.ProgramFile("new.cod");
    WriteFileBytes(path, std::string(file.begin(), file.end()));
    plc.state().image.codFilePath = path;
    plc.state().readings.serialNumber = 1234;
    EXPECT_TRUE(LoadCodFile(plc.session()));
    SealImage(plc.session());
    plc.OpenPort();
  }
  void Run() { TransferProgram(plc.session()); }
  bool StatusShown(const std::string& text) {
    const auto& h = plc.t.desktop.statusHistory;
    return std::find(h.begin(), h.end(), text) != h.end();
  }
};

// How a scripted answer packet is damaged on the line.
enum class Damage { None, CheckByte, Header, BadPacketFirst, NoEot };

// A whole scripted answer of one packet with these data bytes.
RawAnswer PacketAnswer(const std::vector<std::uint8_t>& data, Damage damage = Damage::None) {
  RawAnswer answer;
  if (damage == Damage::BadPacketFirst) {   // a packet that fails its check, then a good one
    const std::uint8_t refusal[] = {0x30, 0x01};
    std::vector<std::uint8_t> bad = BuildPacket(0, refusal);
    bad.back() ^= 0x01;
    answer.onAck.push_back({{0, bad}});
  }
  if (!data.empty()) {
    std::vector<std::uint8_t> packet = BuildPacket(0, data);
    if (damage == Damage::CheckByte) packet.back() ^= 0x01;
    if (damage == Damage::Header) packet[2] = packet[1];   // number and complement disagree
    answer.onAck.push_back({{0, packet}});
  }
  if (damage != Damage::NoEot) answer.onAck.push_back({{0, {kEot}}});
  return answer;
}

struct WriteCase {
  const char* name;
  std::vector<std::uint8_t> reply;
  bool passes;
  Damage damage = Damage::None;
};

const WriteCase kWriteCases[] = {
    {"30 00 passes", {0x30, 0x00}, true},
    {"30 00 with more fails", {0x30, 0x00, 0x00}, false},
    {"30 01 fails", {0x30, 0x01}, false},
    {"an empty reply fails", {}, false},
    {"30 00 with a wrong check byte fails", {0x30, 0x00}, false, Damage::CheckByte},
    {"30 00 with a damaged header fails", {0x30, 0x00}, false, Damage::Header},
    {"30 00 behind a damaged packet fails", {0x30, 0x00}, false, Damage::BadPacketFirst},
    {"30 00 without the closing EOT fails", {0x30, 0x00}, false, Damage::NoEot},
};

TEST(TransferProgram, ProgrammingTest) {
  for (const auto& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    Transfer r;
    // The first three exchanges get their own short answers, the write the scripted one.
    r.plc.peer.AnswerNextBlockWith(PacketAnswer({0x53, 0x00}));
    r.plc.peer.AnswerNextBlockWith(PacketAnswer({0x00, 0x00}));
    r.plc.peer.AnswerNextBlockWith(PacketAnswer({0x35, 0x00}));
    r.plc.peer.AnswerNextBlockWith(PacketAnswer(c.reply, c.damage));
    r.Run();
    EXPECT_EQ(r.StatusShown("Update complete. Starting PLC..."), c.passes);
    EXPECT_EQ(r.StatusShown("Error during writing program to PLC!"), !c.passes);
    EXPECT_EQ(r.plc.t.desktop.boxes.size(), c.passes ? 0u : 1u);
    EXPECT_EQ(r.plc.t.desktop.cursor, CursorKind::Normal);
  }
}

struct ImageCase {
  const char* name;
  bool marks;
  bool repeat;
  bool succeeds;
  int attempts;
};

const ImageCase kImageCases[] = {
    {"marked, repeated: the second write is taken", true, true, true, 2},
    {"unmarked, repeated: the second write is taken", false, true, true, 2},
    {"single pass: the refusal ends it", true, false, false, 1},
};

// One byte of the image arrives at the PLC damaged: the PLC refuses the write and keeps its
// old program; the same image is sent again.
TEST(TransferProgram, AnImageDamagedOnTheWayIsSentAgain) {
  for (const ImageCase& c : kImageCases) {
    SCOPED_TRACE(c.name);
    Transfer r;
    LineNoise noise;
    noise.parityMarks = c.marks;
    r.plc.peer.SetNoise(noise);
    r.plc.state().options.repeatExchanges = c.repeat;
    const std::vector<std::uint8_t> old = r.plc.peer.program;
    r.plc.peer.DamageReceivedByte(600);   // inside the image's packets
    r.Run();
    EXPECT_EQ(r.plc.state().record.updateSucceeded, c.succeeds);
    EXPECT_EQ(r.plc.state().record.writeAttempts, c.attempts);
    // "not confirmed (attempt 1 of 3)", then "attempt 2 of 3"; the single pass: the first.
    EXPECT_EQ(r.plc.Count("Program write"), c.succeeds ? 2 : 1);
    const std::vector<std::vector<std::uint8_t>> writes = [&] {
      std::vector<std::vector<std::uint8_t>> blocks;
      for (const auto& block : r.plc.peer.blocksReceived) {
        if (block.size() > 2 && block[0] == 0x30) blocks.push_back(block);
      }
      return blocks;
    }();
    ASSERT_EQ(writes.size(), static_cast<std::size_t>(c.attempts));
    if (c.succeeds) {
      EXPECT_EQ(r.plc.peer.programWrites, 1);
      EXPECT_EQ(r.plc.peer.program, std::vector<std::uint8_t>(r.file.begin() + 1, r.file.end()));
      EXPECT_TRUE(r.plc.peer.running);
    } else {
      EXPECT_EQ(r.plc.peer.program, old);
      EXPECT_FALSE(r.plc.peer.running);
      EXPECT_EQ(r.plc.state().record.plcState, "The PLC is stopped and holds its old program.");
    }
  }
}

// The write cannot be pieced together: a refused write is sent whole again, as many times as
// the run allows, and the ending says how many were made.
TEST(TransferProgram, TheWriteIsMadeAsManyTimesAsAllowed) {
  struct Case {
    int allowed;
    bool repeat;
    int made;
    const char* said;
  };
  const Case cases[] = {{3, true, 3, "(3 write attempts were made)"},
                        {1, true, 1, "(1 write attempt was made)"},
                        {7, true, 7, "(7 write attempts were made)"},
                        {7, false, 1, "(1 write attempt was made)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.allowed) + (c.repeat ? "" : ", single pass"));
    Transfer r;
    r.plc.peer.faults.refuseProgram = true;
    r.plc.state().options.writeAttempts = c.allowed;
    r.plc.state().options.repeatExchanges = c.repeat;
    r.Run();
    EXPECT_EQ(r.plc.state().record.writeAttempts, c.made);
    int writes = 0;
    for (const auto& block : r.plc.peer.blocksReceived) writes += block.size() > 2 && block[0] == 0x30;
    EXPECT_EQ(writes, c.made);
    EXPECT_EQ(r.plc.state().record.runOutcome, "write-error");
    const std::string ending = EndingLine(UpdateEnding(r.plc.state()));
    EXPECT_NE(ending.find(c.said), std::string::npos) << ending;
    EXPECT_NE(ending.find("the PLC is stopped and holds its old program"), std::string::npos) << ending;
  }
}

struct FinalCase {
  const char* name;
  std::vector<std::string> replies;   // to CR, CQ, CR, CR after the restart
  bool passes;
};

const FinalCase kFinalCases[] = {
    {"last CC passes", {"CC\r\n", "CF\r\n", "CC\r\n", "CC\r\n"}, true},
    {"last CF fails", {"CC\r\n", "CF\r\n", "CC\r\n", "CF\r\n"}, false},
    // Only the last reply counts: a PLC silent after its earlier CC has not answered (the
    // last CR unanswered is sent once more, in case its reply was only late).
    {"no last reply after a CC fails", {"CC\r\n", "CF\r\n", "CC\r\n", "", ""}, false},
    {"no last reply after a CF fails", {"CC\r\n", "CF\r\n", "CF\r\n", "", ""}, false},
    {"a last reply that did not come in time is asked again", {"CC\r\n", "CF\r\n", "CF\r\n", "", "CC\r\n"}, true},
    {"a one-byte C after an earlier CC fails", {"CC\r\n", "CF\r\n", "CC\r\n", "C"}, false},
    {"a one-byte F over an earlier CC fails", {"CC\r\n", "CF\r\n", "CC\r\n", "F"}, false},
};

TEST(TransferProgram, FinalTest) {
  for (const auto& c : kFinalCases) {
    SCOPED_TRACE(c.name);
    Transfer r;
    r.plc.state().options.repeatExchanges = false;
    r.plc.state().readings.errorCount = 2;
    r.plc.state().readings.warningCount = 3;
    r.plc.peer.ScriptTextReplies(c.replies);
    r.Run();
    EXPECT_EQ(r.plc.state().record.updateSucceeded, c.passes);
    EXPECT_EQ(r.plc.peer.programWrites, 1);
    EXPECT_TRUE(r.plc.peer.running);
    const std::string& body = r.plc.state().report.ReportBody;
    EXPECT_EQ(body.find("Message - PLC programming complete. PLC Ready") != std::string::npos,
              c.passes);
    EXPECT_EQ(body.find("Errors - 2 Warnings - 3 <br>") != std::string::npos, c.passes);
    EXPECT_EQ(r.StatusShown("Update complete. PLC needs reboot"), !c.passes);
    EXPECT_EQ(r.plc.t.desktop.boxes.size(), c.passes ? 0u : 1u);
    EXPECT_NE(body.find("Operator -  on 5.3.2005  09:07 GMT <br>"), std::string::npos);
    EXPECT_EQ(r.plc.t.desktop.progress, 400);
    EXPECT_EQ(r.plc.state().report.logStream, nullptr);
    EXPECT_TRUE(r.plc.state().link.portHandle);
  }
}

TEST(TransferProgram, TheProgramIsSentWholeBetweenStopAndStart) {
  Transfer r;
  r.Run();
  const auto& blocks = r.plc.peer.blocksReceived;
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_EQ(blocks[0], (std::vector<std::uint8_t>{0x53, 0x01}));
  EXPECT_EQ(blocks[1], (std::vector<std::uint8_t>{0x00, 0x00}));
  EXPECT_EQ(blocks[2], (std::vector<std::uint8_t>{0x35}));
  EXPECT_EQ(blocks[3], Frame(r.plc.t));
  EXPECT_EQ(blocks[4], (std::vector<std::uint8_t>{0x00, 0x01}));
  EXPECT_EQ(blocks[5], (std::vector<std::uint8_t>{0x35}));
  EXPECT_EQ(r.plc.peer.CodFile(), r.file);
  EXPECT_EQ(r.plc.t.desktop.Text(ctl::kHeading), "Update in progress...");
  EXPECT_TRUE(r.StatusShown("Updating 1234 firmware..."));
}

// The start packet lost on the line: the PLC holds the new program but stays stopped, and
// it answers the greeting after it alike. The start counts only once the PLC took its
// packet, so such a run never ends ok; a start lost once is sent again.
TEST(TransferProgram, AStartThatNeverArrivedIsSentAgainOrEndsNeedsReboot) {
  struct Case {
    const char* name;
    int lost;   // times the start packet is lost; -1: every time
    bool repeat;
    bool verifyAfter;
    bool succeeds;
    std::size_t starts;   // start packets the host wrote
  };
  const Case cases[] = {
      {"lost every time", -1, true, false, false, 3},
      {"lost every time, verify after write on", -1, true, true, false, 3},
      {"lost once: sent again", 1, true, false, true, 2},
      {"lost twice: sent a third time", 2, true, true, true, 3},
      {"lost once, single pass", 1, false, false, false, 1},
  };
  const std::vector<std::uint8_t> startPacket = {0x01, 0x00, 0xFF, 0x02, 0x00, 0x01, 0xFE};
  for (LineModel line : kAllLineModels) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " / " + LineModelName(line));
      Transfer r;
      r.plc.peer.SetLine(line);
      r.plc.state().options.repeatExchanges = c.repeat;
      r.plc.state().options.verifyAfter = c.verifyAfter;
      r.plc.peer.LoseHostWrite(startPacket, c.lost);
      r.Run();
      const SessionState& state = r.plc.state();
      EXPECT_EQ(state.record.updateSucceeded, c.succeeds);
      EXPECT_EQ(state.record.runOutcome, c.succeeds ? "ok" : "needs-reboot");
      EXPECT_EQ(ExitStatusOf(state.record.runOutcome), c.succeeds ? 0 : 9);
      EXPECT_EQ(r.plc.peer.running, c.succeeds);
      EXPECT_EQ(r.plc.peer.programWrites, 1);
      const auto packets = r.plc.PacketsSent();
      EXPECT_EQ(static_cast<std::size_t>(std::count(packets.begin(), packets.end(), startPacket)),
                c.starts);
      const std::string ending = EndingLine(UpdateEnding(state));
      EXPECT_EQ(ending.find("the PLC may be stopped") != std::string::npos, !c.succeeds) << ending;
    }
  }
}

TEST(TransferProgram, ProductionWritesTheReportNamedAfterTheSerialNumber) {
  Transfer r;
  r.plc.state().options.productionMode = true;
  r.plc.state().wizard.operatorName = "Anna";
  r.Run();
  const std::string report = ReadFileBytes(r.plc.t.RootFile("KVR_1234.htm"));
  EXPECT_NE(report.find("<title>Kivora 1234 Programming Report</title>"), std::string::npos);
  EXPECT_NE(report.find("Operator - Anna on 5.3.2005  09:07 GMT"), std::string::npos);
  EXPECT_EQ(r.plc.state().report.reportPath, r.plc.t.RootFile("KVR_1234.htm"));
}

}  // namespace
}  // namespace velunor::test
