// Reading the PLC's program back: the commands, ReadBackBuffer and data.upd.
#include <gtest/gtest.h>

#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"
#include "log/LogKeys.h"
#include "plc/BlockProtocol.h"
#include "plc/ProgramReadBack.h"

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Cod(int size, std::uint8_t leading = 0x7E) {
  SyntheticCod cod;
  cod.size = size;
  Bytes bytes = cod.Build();
  bytes[0] = leading;   // the leading byte never reaches the PLC
  return bytes;
}

TEST(DownloadProgram, ServiceCallOfTheLargestProgram) {
  PlcHarness plc;
  const Bytes cod = Cod(19994);
  plc.LoadProgram(cod);
  plc.state().readingStep = false;
  plc.state().errorCount = 3;
  DownloadProgram(plc.session());

  // The eight commands in order.
  const std::vector<Bytes> commands = {{0x53, 0x01}, {0x04}, {0x01}, {0x03},
                                       {0x04},       {0x36}, {0x02}, {0x32, 0x01}};
  EXPECT_EQ(plc.peer.blocksReceived, commands);

  // The answer to 32 01: two leading bytes, 01, N - 1, the program, its sum.
  const SessionState& state = plc.state();
  ASSERT_EQ(state.readBackLength, 19994u + 6u);
  const Bytes readBack(state.ReadBackBuffer.begin(), state.ReadBackBuffer.begin() + 20000);
  EXPECT_EQ(readBack[2], 0x01);
  EXPECT_EQ(readBack[3], (19993 >> 8) & 0xFF);
  EXPECT_EQ(readBack[4], 19993 & 0xFF);
  EXPECT_TRUE(std::equal(cod.begin() + 1, cod.end(), readBack.begin() + 5));
  unsigned sum = 0;
  for (std::size_t k = 1; k < cod.size(); ++k) sum += cod[k];
  EXPECT_EQ(readBack[19998], (sum >> 8) & 0xFF);
  EXPECT_EQ(readBack[19999], sum & 0xFF);

  Bytes expectedFile = cod;
  expectedFile[0] = 0x02;
  const std::string file = ReadFileBytes(plc.t.RootFile("data.upd"));
  EXPECT_EQ(Bytes(file.begin(), file.end()), expectedFile);
  const auto written = plc.WithKey("Writing COD file");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].text, "19994");

  ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
  const MessageBoxRequest& box = plc.t.desktop.boxes[0];
  EXPECT_EQ(box.text, "Operation complete!\n" + plc.t.RootFile("data.upd") +
                          " holds the program read from the PLC.");
  EXPECT_EQ(box.caption, kAppTitle);
  EXPECT_EQ(box.icon, MbIcon::Information);
  EXPECT_EQ(box.buttons, MbButtons::Ok);
  EXPECT_EQ(plc.t.desktop.statusHistory.back(), "Download complete");
  EXPECT_EQ(plc.Count(kBlockResultKey), 7);
  EXPECT_EQ(state.errorCount, 0);
  EXPECT_EQ(state.warningCount, 0);
  EXPECT_TRUE(state.portHandle);   // left open
}

TEST(DownloadProgram, PausesAndBreakBetweenTheCommands) {
  PlcHarness plc;
  plc.LoadProgram(Cod(200));
  plc.state().readingStep = true;
  DownloadProgram(plc.session());
  const auto results = plc.WithKey(kBlockResultKey);
  const auto sessions = plc.WithKey("PLCSession");
  ASSERT_EQ(results.size(), 7u);
  ASSERT_EQ(sessions.size(), 8u);
  // After the first: 100 ms, a break of 250 ms, 100 ms; after the others 1000 ms.
  EXPECT_EQ(sessions[1].tick - results[0].tick, 450u);
  for (int k = 1; k < 7; ++k) EXPECT_EQ(sessions[k + 1].tick - results[k].tick, 1000u);
  const auto breakOn = std::find_if(plc.wire.begin(), plc.wire.end(),
                                    [](const WireEvent& e) { return e.kind == WireEvent::BreakOn; });
  ASSERT_NE(breakOn, plc.wire.end());
  EXPECT_EQ((breakOn + 1)->kind, WireEvent::BreakOff);
  EXPECT_EQ((breakOn + 1)->atMs - breakOn->atMs, 250u);
}

TEST(DownloadProgram, ReadingStepWritesNoFileAndShowsNoBox) {
  PlcHarness plc;
  plc.LoadProgram(Cod(300));
  plc.state().readingStep = true;
  DownloadProgram(plc.session());
  EXPECT_EQ(plc.state().readBackLength, 306u);
  EXPECT_FALSE(FileExists(plc.t.RootFile("data.upd")));
  EXPECT_TRUE(plc.t.desktop.boxes.empty());
  EXPECT_EQ(plc.t.desktop.statusHistory.front(), "Step 1/2. Reading PLC program...");
  EXPECT_EQ(plc.Count(kBlockResultKey), 7);
}

TEST(DownloadProgram, ReopensThePort) {
  PlcHarness plc;
  plc.LoadProgram(Cod(50));
  plc.OpenPort();   // an open port is closed first, else the reopening would be refused
  plc.state().readingStep = true;
  DownloadProgram(plc.session());
  EXPECT_EQ(plc.Count("COM port"), 2);
  EXPECT_EQ(plc.Count("PLCOpenComport"), 0);
  EXPECT_NE(plc.state().portHandle.get(), nullptr);
}

TEST(DownloadProgram, PortThatCannotBeOpenedEndsSilently) {
  PlcHarness plc;
  plc.state().ReadBackBuffer[0] = 0x55;
  plc.state().readBackLength = 9;
  plc.RefuseOpen("No such file or directory - not found or unplugged");
  DownloadProgram(plc.session());
  const auto log = plc.Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().key, "PLCOpenComport");
  EXPECT_TRUE(plc.wire.empty());
  EXPECT_TRUE(plc.t.desktop.boxes.empty());
  EXPECT_EQ(plc.state().readBackLength, 9u);
  EXPECT_EQ(plc.state().ReadBackBuffer[0], 0x55);
  EXPECT_FALSE(plc.state().portHandle);
  EXPECT_FALSE(FileExists(plc.t.RootFile("data.upd")));
}

// A silent PLC sends no program: the previous data.upd must survive, and the operator is
// told that nothing came back rather than "Operation complete!".
TEST(DownloadProgram, SilentPlcLeavesThePreviousFileAndSaysSo) {
  PlcHarness plc;
  plc.GoSilent();
  WriteFileBytes(plc.t.RootFile("data.upd"), "old contents");
  DownloadProgram(plc.session());
  EXPECT_EQ(plc.state().readBackLength, 0u);
  EXPECT_EQ(ReadFileBytes(plc.t.RootFile("data.upd")), "old contents");
  EXPECT_FALSE(plc.Logged("Writing COD file"));
  EXPECT_FALSE(plc.Logged(key::kMessage) && plc.WithKey(key::kMessage).back().text == "Download complete");
  const std::string expected =
      "No program received from the PLC!\n" + plc.t.RootFile("data.upd") + " was not changed.";
  ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
  EXPECT_EQ(plc.t.desktop.boxes[0].text, expected);
  EXPECT_EQ(plc.t.desktop.boxes[0].icon, MbIcon::Warning);
  EXPECT_EQ(plc.Log().back().mark, 'E');
  EXPECT_EQ(plc.Log().back().key, "Download");
}

// The first seven commands get no answer packets; the eighth gets `answer`.
void AnswerTheProgramWith(PlcHarness& plc, const Bytes& answer) {
  for (int k = 0; k < 7; ++k) plc.peer.AnswerNextBlockWith(RawAnswer{});
  RawAnswer program;
  program.onAck = {{{0, BuildPacket(0, answer)}}, {{0, {kEot}}}};
  plc.peer.AnswerNextBlockWith(program);
}

TEST(DownloadProgram, FileTakesTheAnswerBytesWhateverTheLeadingBytes) {
  // n - 6 bytes: 02, then answer bytes 5 .. n-3, whatever bytes 0 to 2 hold.
  PlcHarness plc;
  const Bytes answer = {0xA0, 0xA1, 0xA2, 0x00, 0x03, 0x10, 0x11, 0x12, 0x00, 0x33};
  AnswerTheProgramWith(plc, answer);
  EXPECT_TRUE(DownloadProgram(plc.session()));
  EXPECT_EQ(plc.state().readBackLength, answer.size());
  EXPECT_EQ(ReadFileBytes(plc.t.RootFile("data.upd")), std::string("\x02\x10\x11\x12", 4));
}

// An answer cut short or damaged on the way must not replace the previous download: the
// length field and the 16-bit sum have to agree with the bytes received.
TEST(DownloadProgram, AnAnswerThatIsNotWholeLeavesThePreviousFile) {
  struct Case { const char* name; Bytes answer; };
  const Case cases[] = {
      {"one program byte short", {0x00, 0x00, 0x01, 0x00, 0x03, 0x10, 0x11, 0x00, 0x33}},
      {"one byte too many", {0x00, 0x00, 0x01, 0x00, 0x03, 0x10, 0x11, 0x12, 0x13, 0x00, 0x33}},
      {"sum disagrees", {0x00, 0x00, 0x01, 0x00, 0x03, 0x10, 0x11, 0x12, 0x00, 0x34}},
      {"length field damaged", {0x00, 0x00, 0x01, 0x80, 0x03, 0x10, 0x11, 0x12, 0x00, 0x33}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    WriteFileBytes(plc.t.RootFile("data.upd"), "old contents");
    AnswerTheProgramWith(plc, c.answer);
    EXPECT_FALSE(DownloadProgram(plc.session()));
    EXPECT_EQ(ReadFileBytes(plc.t.RootFile("data.upd")), "old contents");
    EXPECT_FALSE(plc.Logged("Writing COD file"));
    ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
    EXPECT_EQ(plc.t.desktop.boxes[0].text,
              std::string(kDamagedProgramText) + "\n" + plc.t.RootFile("data.upd") +
                  " was not changed.");
    EXPECT_EQ(plc.t.desktop.boxes[0].icon, MbIcon::Warning);
    EXPECT_EQ(plc.Log().back().mark, 'E');
    EXPECT_EQ(plc.Log().back().key, "Download");
  }
}

TEST(DownloadProgram, FileThatCannotBeCreated) {
  PlcHarness plc;
  plc.LoadProgram(Cod(50));
  // A folder in the way of data.upd.
  ASSERT_TRUE(EnsureFolder(plc.t.RootFile("data.upd/")));
  WriteFileBytes(plc.t.RootFile("data.upd/keep"), "x");
  DownloadProgram(plc.session());
  const auto error = plc.WithKey("CreateFile");
  ASSERT_EQ(error.size(), 1u);
  EXPECT_EQ(error[0].mark, 'E');
  EXPECT_EQ(error[0].text, "INVALID_HANDLE_VALUE");
  EXPECT_FALSE(plc.Logged("Writing COD file"));
  ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
  EXPECT_EQ(plc.t.desktop.boxes[0].text, std::string(kWriteFailedText) + "\n" +
                                             plc.t.RootFile("data.upd") + " was not changed.");
  EXPECT_EQ(plc.t.desktop.boxes[0].icon, MbIcon::Warning);
}

}  // namespace
}  // namespace velunor::test
