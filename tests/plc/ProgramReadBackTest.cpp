// Reading the PLC's program back: the commands, their pauses, ReadBackBuffer, and what the
// read-back says came back. It asks nothing and writes no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "PlcHarness.h"
#include "CodTestFiles.h"
#include "TempDir.h"
#include "log/LogKeys.h"
#include "plc/BlockProtocol.h"
#include "plc/ProgramReadBack.h"

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DownloadProgram, PausesAndBreakBetweenTheCommands) {
  PlcHarness plc;
  plc.LoadProgram(SyntheticCodBytes(200));
  DownloadProgram(plc.session(), PlcHarness::kPortName, kReadingStepStatus);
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
  plc.LoadProgram(SyntheticCodBytes(300));
  EXPECT_EQ(DownloadProgram(plc.session(), PlcHarness::kPortName, kReadingStepStatus),
            ReadBack::Whole);
  EXPECT_EQ(plc.state().link.readBackLength, 306u);
  EXPECT_FALSE(FileExists(plc.t.RootFile("data.upd")));
  EXPECT_TRUE(plc.t.desktop.boxes.empty());
  EXPECT_EQ(plc.t.desktop.statusHistory.front(), "Step 1/2. Reading PLC program...");
  EXPECT_EQ(plc.Count(kBlockResultKey), 7);
}

TEST(DownloadProgram, ReopensThePort) {
  PlcHarness plc;
  plc.LoadProgram(SyntheticCodBytes(50));
  plc.OpenPort();   // an open port is closed first, else the reopening would be refused
  DownloadProgram(plc.session(), PlcHarness::kPortName, kReadingStepStatus);
  EXPECT_EQ(plc.Count("COM port"), 2);
  EXPECT_EQ(plc.Count("PLCOpenComport"), 0);
  EXPECT_NE(plc.state().link.portHandle.get(), nullptr);
}

struct ReadBackCase {
  const char* name;
  std::function<void(PlcHarness&)> setUp;
  ReadBack result;
  std::size_t length;   // readBackLength afterwards
};

const ReadBackCase kReadBackCases[] = {
    {"whole program", [](PlcHarness& plc) { plc.LoadProgram(SyntheticCodBytes(120)); }, ReadBack::Whole, 126},
    {"silent PLC", [](PlcHarness& plc) { plc.GoSilent(); }, ReadBack::NothingReceived, 0},
    {"frame without program",
     [](PlcHarness& plc) { plc.AnswerReadBackWith({0x00, 0x00, 0x01, 0x00, 0x00, 0x00}); },
     ReadBack::NothingReceived, 6},
    {"one program byte short",
     [](PlcHarness& plc) {
       plc.AnswerReadBackWith({0x00, 0x00, 0x01, 0x00, 0x03, 0x10, 0x11, 0x00, 0x33});
     },
     ReadBack::Damaged, 9},
    {"port refused",
     [](PlcHarness& plc) {
       plc.state().link.readBackLength = 9;
       plc.RefuseOpen("No such file or directory - not found or unplugged");
     },
     ReadBack::NoPort, 9},
};

TEST(DownloadProgram, SaysWhatCameBack) {
  for (const ReadBackCase& c : kReadBackCases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    c.setUp(plc);
    EXPECT_EQ(DownloadProgram(plc.session(), PlcHarness::kPortName, kDownloadStatus), c.result);
    EXPECT_EQ(plc.state().link.readBackLength, c.length);
    EXPECT_EQ(plc.t.desktop.statusHistory.front(), kDownloadStatus);
    EXPECT_TRUE(plc.t.desktop.boxes.empty());
    EXPECT_FALSE(FileExists(plc.t.RootFile("data.upd")));
  }
}

TEST(DownloadProgram, OpensThePortItIsGiven) {
  PlcHarness plc;
  plc.LoadProgram(SyntheticCodBytes(50));
  std::vector<std::string> opened;
  auto open = plc.t.ports.open;
  plc.t.ports.open = [&](const std::string& name, std::string& reason) {
    opened.push_back(name);
    return open(name, reason);
  };
  DownloadProgram(plc.session(), "/dev/ttyACM3", kReadingStepStatus);
  EXPECT_EQ(opened, std::vector<std::string>{"/dev/ttyACM3"});
  EXPECT_EQ(plc.WithKey("COM port")[0].text, "/dev/ttyACM3");
}

}  // namespace
}  // namespace velunor::test

namespace velunor::test {
namespace {

// Every progress position the desktop was given, in order.
class ProgressRecorder final : public ScriptedDesktop {
 public:
  void SetProgressPosition(int position) override {
    ScriptedDesktop::SetProgressPosition(position);
    positions.push_back(position);
  }
  std::vector<int> positions;
};

// The bar moves with the program's bytes as they come in, up to its end when all that the
// length field announces has come, whatever the program's size; a cut answer stops short.
TEST(DownloadProgram, ProgressFollowsTheProgramBytesReceived) {
  struct Case {
    const char* name;
    int codSize;
    bool cut;
    bool reachesTheEnd;
  };
  const Case cases[] = {
      {"small program", 600, false, true},
      {"large program", 16000, false, true},
      {"answer cut short", 4000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    ProgressRecorder desktop;
    plc.session().AttachDesktop(desktop);
    plc.LoadProgram(SyntheticCodBytes(c.codSize));
    if (c.cut) {
      // The length field announces 4000 program bytes; 200 come.
      std::vector<std::uint8_t> answer = {0x00, 0x00, 0x01, 0x0F, 0x9F};
      answer.resize(answer.size() + 200, 0x11);
      plc.AnswerReadBackWith(answer);
    }
    DownloadProgram(plc.session(), PlcHarness::kPortName, kReadingStepStatus, 270);
    ASSERT_FALSE(desktop.positions.empty());
    EXPECT_TRUE(std::is_sorted(desktop.positions.begin() + 1, desktop.positions.end()));
    EXPECT_EQ(desktop.positions.back() == 270, c.reachesTheEnd) << desktop.positions.back();
    EXPECT_LE(desktop.positions.back(), 270);
    if (!c.cut) {
      // Many steps on the way, not a jump at the end.
      const auto halfway = std::count_if(desktop.positions.begin(), desktop.positions.end(),
                                         [](int p) { return p > 40 && p < 250; });
      EXPECT_GE(halfway, 5);
    }
    plc.session().DetachDesktop();
  }
}

}  // namespace
}  // namespace velunor::test
