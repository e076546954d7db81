// The line capture on a whole default update in virtual time: every event kind in its
// format and order, the bytes both ways exactly as they crossed the port, and the size of
// a capture of the largest program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/LineCapture.h"

namespace velunor::test {
namespace {

struct MemorySink : CaptureSink {
  void Write(std::string_view line) override { text += line; }
  std::string text;
};

// A PlcHarness whose opens all go through a capture.
struct CapturedUpdate {
  PlcHarness plc;
  MemorySink sink;
  FunctionPortOpener harnessPorts;
  std::unique_ptr<CapturingPortOpener> capture;

  explicit CapturedUpdate(int codSize) {
    SyntheticCod instrument = FactoryProgram();
    instrument.size = codSize;
    instrument.serial = 1234;
    plc.LoadProgram(instrument.Build());
    SyntheticCod update = FactoryProgram();
    update.size = codSize;
    update.fillerSeed = 3;
    WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), update.BuildString());
    harnessPorts.open = plc.t.ports.open;
    capture = std::make_unique<CapturingPortOpener>(harnessPorts, plc.t.clock, sink);
    plc.t.ports.open = [this](const std::string& name, std::string& reason) {
      return OpenThrough(*capture, name, reason);
    };
    InitMainWindow(plc.session());
    plc.t.desktop.portBoxText = PlcHarness::kPortName;
  }

  void Run() {
    WizardNext(plc.session());   // preparation
    WizardNext(plc.session());   // transfer
    WizardNext(plc.session());   // finish: the port closes
    capture.reset();
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream text(sink.text);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
};

std::vector<std::uint8_t> HexBytes(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  std::istringstream in(hex);
  for (std::string byte; in >> byte;) bytes.push_back(static_cast<std::uint8_t>(std::stoi(byte, nullptr, 16)));
  return bytes;
}

TEST(LineCapture, RecordsEveryEventOfAnUpdate) {
  CapturedUpdate u(2048);
  u.Run();
  ASSERT_TRUE(u.plc.state().record.updateSucceeded);
  const auto lines = u.Lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], kCaptureHeader);
  EXPECT_EQ(lines[1], "0 open /dev/ttyUSB0");
  EXPECT_EQ(lines[2], "0 line 9600 8E1 raw");
  EXPECT_EQ(lines[3], "0 close");         // the port page tries the port
  const auto firstSent = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find(" tx ") != std::string::npos;
  });
  ASSERT_NE(firstSent, lines.end());
  EXPECT_EQ(firstSent->substr(firstSent->find(' ')), " tx 43 51 0D");   // "CQ\r", the greeting
  EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1), "close");

  std::vector<std::uint8_t> sent;
  std::vector<std::uint8_t> received;
  std::uint32_t previous = 0;
  std::vector<std::string> kinds;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    std::istringstream line(lines[k]);
    std::uint32_t ms = 0;
    std::string kind;
    ASSERT_TRUE(line >> ms >> kind) << lines[k];
    EXPECT_GE(ms, previous) << lines[k];
    previous = ms;
    std::string rest;
    std::getline(line, rest);
    if (kind == "tx") {
      const auto bytes = HexBytes(rest);
      sent.insert(sent.end(), bytes.begin(), bytes.end());
    } else if (kind == "rx") {
      const auto bytes = HexBytes(rest);
      received.insert(received.end(), bytes.begin(), bytes.end());
    }
    kinds.push_back(kind + (kind == "break" || kind == "purge" ? rest : ""));
  }
  std::vector<std::uint8_t> written;
  for (const auto& write : u.plc.Writes()) written.insert(written.end(), write.begin(), write.end());
  EXPECT_EQ(sent, written);
  EXPECT_GT(received.size(), 2048u);   // the read-back brought the program
  for (const char* kind : {"break on", "break off", "close", "open"}) {
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
  }
  // The read-back reopens the port: every open has its close.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "open"), std::count(kinds.begin(), kinds.end(), "close"));
}

TEST(LineCapture, ALargestProgramStaysWithinAFewHundredKilobytes) {
  CapturedUpdate u(19994);
  u.Run();
  ASSERT_TRUE(u.plc.state().record.updateSucceeded);
  EXPECT_LT(u.sink.text.size(), 300u * 1024u);
}

}  // namespace
}  // namespace velunor::test
