// The roads over a device server on the network, in virtual time: the default update, the
// service download and a verify with the line one-way delayed by 0 to 100 ms, each segment
// up to 10 ms earlier or later, on the line models whose replies reach the server in the
// most pieces. Every road must end as it does on a local line, with the instrument's
// values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "app/ServiceDownload.h"
#include "app/Verify.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "update/RunEnding.h"

namespace velunor::test {
namespace {

constexpr int kSerial = 2468;

SyntheticCod InstrumentProgram() {
  SyntheticCod cod = FactoryProgram();
  cod.size = 1500;
  cod.fillerSeed = 11;
  cod.serial = kSerial;
  cod.dms[21] = 321;
  return cod;
}

struct NetworkCase {
  LineModel line;
  std::uint32_t delayMs;
  std::uint32_t jitterMs;
  std::string Name() const {
    return std::string(LineModelName(line)) + " " + std::to_string(delayMs) + " ms +-" +
           std::to_string(jitterMs);
  }
};

std::vector<NetworkCase> Cases() {
  std::vector<NetworkCase> cases;
  for (LineModel line : {LineModel::Packet, LineModel::Fifo, LineModel::Usb}) {
    for (std::uint32_t delay : {0u, 20u, 50u, 100u}) {
      for (std::uint32_t jitter : {0u, 10u}) cases.push_back({line, delay, jitter});
    }
  }
  return cases;
}

// A PLC holding the instrument's program behind a network with the case's delay.
void PutBehindNetwork(PlcHarness& plc, const NetworkCase& c, std::uint32_t seed) {
  plc.peer.SetLine(c.line);
  plc.network = NetworkDelay{c.delayMs, c.jitterMs, seed};
  plc.LoadProgram(InstrumentProgram().Build());
}

TEST(NetworkDelayRoad, DefaultUpdateCarriesTheSerialNumber) {
  std::uint32_t seed = 1;
  for (const NetworkCase& c : Cases()) {
    SCOPED_TRACE(c.Name());
    PlcHarness plc;
    PutBehindNetwork(plc, c, seed++);
    SyntheticCod fresh = FactoryProgram();
    WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), AsText(fresh.Build()));
    plc.state().link.portName.clear();
    InitMainWindow(plc.session());
    WizardNext(plc.session());
    ASSERT_EQ(plc.state().wizard.wizardState, WizardState::Ready)
        << plc.t.desktop.Text(ctl::kStatusLine);
    WizardNext(plc.session());
    EXPECT_TRUE(plc.state().record.updateSucceeded) << plc.state().record.runCause;
    EXPECT_TRUE(plc.t.desktop.boxes.empty()) << plc.t.desktop.boxes.front().text;
    EXPECT_EQ(plc.peer.programWrites, 1);
    EXPECT_TRUE(plc.peer.running);
    EXPECT_EQ(plc.peer.Dm(109), kSerial);
    // The packets' acknowledgements are awaited longer than the protocol's 50 ms where the
    // round trip needs it, and the log says so; a line without delay keeps the 50 ms.
    if (c.delayMs >= 50) {
      EXPECT_TRUE(plc.Logged("Line delay"));
    }
    if (c.delayMs == 0 && c.jitterMs == 0) {
      EXPECT_FALSE(plc.Logged("Line delay"));
    }
  }
}

TEST(NetworkDelayRoad, ServiceDownloadWritesTheProgramRead) {
  std::uint32_t seed = 100;
  for (const NetworkCase& c : Cases()) {
    SCOPED_TRACE(c.Name());
    PlcHarness plc;
    PutBehindNetwork(plc, c, seed++);
    ASSERT_EQ(DownloadToDataUpd(plc.session(), PlcHarness::kPortName), DownloadResult::Written);
    std::vector<std::uint8_t> expected = InstrumentProgram().Build();
    expected[0] = 0x02;
    EXPECT_EQ(ReadFileBytes(plc.t.RootFile("data.upd")), AsText(expected));
    EXPECT_EQ(plc.state().readings.errorCount, 0);
  }
}

TEST(NetworkDelayRoad, VerifyFindsTheInstrumentsOwnProgram) {
  std::uint32_t seed = 200;
  for (const NetworkCase& c : Cases()) {
    SCOPED_TRACE(c.Name());
    PlcHarness plc;
    PutBehindNetwork(plc, c, seed++);
    SyntheticCod own = InstrumentProgram();
    const std::string path = PutCodFile(plc.t, "check.cod", own);
    const VerifyResult result = VerifyProgram(plc.session(), PlcHarness::kPortName, path);
    EXPECT_EQ(result.verdict, VerifyVerdict::Identical) << result.text;
  }
}

// Lines no update can get through: a device server 200 ms away (the PLC gives up an exchange
// whose host is quiet that long between its packets), and a PLC that falls silent in the
// middle of a packet of its program. The run ends within a minute, saying why and the delay
// it measured on the terminal's last line, and nothing is written.
TEST(HopelessLine, TheRunEndsWithinAMinuteSayingWhy) {
  struct Case {
    const char* name;
    std::uint32_t delayMs;
    std::uint32_t jitterMs;
    long silentAfter;   // the PLC's bytes before it falls silent; 0: never
  };
  const Case cases[] = {
      {"200 ms one way", 200, 0, 0},
      {"200 ms one way, +-10 ms", 200, 10, 0},
      {"silent in a packet of the program", 0, 0, 530},
      {"silent in a packet of the program, 50 ms away", 50, 0, 530},
  };
  for (LineModel line : {LineModel::Packet, LineModel::Fifo, LineModel::Usb}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " / " + LineModelName(line));
      PlcHarness plc;
      PutBehindNetwork(plc, {line, c.delayMs, c.jitterMs}, 7);
      plc.peer.faults.silentAfterSent = c.silentAfter;
      WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), AsText(FactoryProgram().Build()));
      plc.state().link.portName.clear();
      InitMainWindow(plc.session());
      const std::uint64_t began = plc.NowMs();
      WizardNext(plc.session());
      if (plc.state().wizard.wizardState == WizardState::Ready) WizardNext(plc.session());
      EXPECT_LE(plc.NowMs() - began, 60000u);
      EXPECT_EQ(plc.state().record.runOutcome, "no-communication");
      EXPECT_EQ(plc.peer.programWrites, 0);
      const std::string last = EndingLine(UpdateEnding(plc.state()));
      EXPECT_TRUE(last.starts_with("Update failed: No communication with PLC on /dev/ttyUSB0: "
                                   "it left 2 block exchanges in a row unanswered; its replies "
                                   "had taken up to "))
          << last;
      if (c.delayMs >= 200) {
        // The delay measured is the round trip's.
        EXPECT_NE(last.find("up to 4"), std::string::npos) << last;
      }
    }
  }
}

// The service download and the verify on such a line end as soon, and say why.
TEST(HopelessLine, TheDownloadAndTheVerifySayWhy) {
  const std::string reason =
      "No communication with PLC on /dev/ttyUSB0: it left 2 block exchanges in a row unanswered";
  for (LineModel line : {LineModel::Packet, LineModel::Fifo}) {
    SCOPED_TRACE(LineModelName(line));
    {
      PlcHarness plc;
      PutBehindNetwork(plc, {line, 200, 0}, 9);
      const std::uint64_t began = plc.NowMs();
      EXPECT_EQ(DownloadToDataUpd(plc.session(), PlcHarness::kPortName),
                DownloadResult::NothingReceived);
      EXPECT_LE(plc.NowMs() - began, 60000u);
      ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
      EXPECT_TRUE(plc.t.desktop.boxes[0].text.starts_with(reason)) << plc.t.desktop.boxes[0].text;
    }
    {
      PlcHarness plc;
      PutBehindNetwork(plc, {line, 200, 0}, 9);
      SyntheticCod own = InstrumentProgram();
      const std::string path = PutCodFile(plc.t, "check.cod", own);
      const std::uint64_t began = plc.NowMs();
      const VerifyResult result = VerifyProgram(plc.session(), PlcHarness::kPortName, path);
      EXPECT_LE(plc.NowMs() - began, 60000u);
      EXPECT_EQ(result.verdict, VerifyVerdict::Unreadable);
      EXPECT_NE(result.text.find(reason), std::string::npos) << result.text;
    }
  }
}

}  // namespace
}  // namespace velunor::test
