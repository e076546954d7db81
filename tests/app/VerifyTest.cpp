// Verify against the simulated PLC in virtual time: the verdict, the per-unit words and the
// sizes for the instrument's own program, the same program with another unit's values, and
// another program; and, on the line, no block that stops, starts or writes the PLC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "MiniJson.h"
#include "PlcHarness.h"
#include "sim/SyntheticCod.h"
#include "app/RunRecord.h"
#include "app/Verify.h"

namespace velunor::test {
namespace {

constexpr int kUnitSerial = 2345;

// The instrument's program: the factory program with this unit's values in it.
SyntheticCod UnitProgram() {
  SyntheticCod cod = FactoryProgram();
  cod.serial = kUnitSerial;
  cod.dms[21] = 321;
  cod.t48 = 250;
  return cod;
}

struct VerifyCase {
  const char* name;
  SyntheticCod file;
  VerifyVerdict verdict;
  int exitStatus;
  std::vector<std::string> differingWords;   // per-unit words whose values differ
};

TEST(Verify, VerdictsPerUnitWordsAndSizes) {
  SyntheticCod otherProgram = FactoryProgram();
  otherProgram.fillerSeed = 99;
  SyntheticCod shorter = UnitProgram();
  shorter.size = 2000;
  const VerifyCase cases[] = {
      {"the unit's own program", UnitProgram(), VerifyVerdict::Identical, 0, {}},
      {"the factory file: other per-unit values", FactoryProgram(), VerifyVerdict::PerUnitOnly, 0,
       {"serial number", "DM21", "T48"}},
      {"another program", otherProgram, VerifyVerdict::ProgramDiffers, 10, {}},
      {"a shorter file", shorter, VerifyVerdict::ProgramDiffers, 10, {}},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    PlcHarness plc;
    plc.LoadProgram(UnitProgram().Build());
    const std::string path = PutCodFile(plc.t, "check.cod", c.file);

    const VerifyResult result = VerifyProgram(plc.session(), PlcHarness::kPortName, path);
    EXPECT_EQ(result.verdict, c.verdict) << result.text;
    EXPECT_EQ(VerifyExitStatus(result), c.exitStatus);
    EXPECT_EQ(result.plcProgramBytes, 2047);
    EXPECT_EQ(result.fileProgramBytes, c.file.size - 1);
    EXPECT_EQ(result.differing.empty(), c.verdict != VerifyVerdict::ProgramDiffers);
    if (c.verdict != VerifyVerdict::ProgramDiffers) {
      std::vector<std::string> differs;
      for (const PerUnitWord& w : result.perUnit) {
        if (w.plcValue != w.fileValue) differs.push_back(w.name);
      }
      EXPECT_EQ(differs, c.differingWords);
      EXPECT_EQ(result.perUnit.size(), 1u + 15u + 2u + 1u);   // serial, DMs, relay words, T48
    }
    ASSERT_EQ(plc.t.desktop.boxes.size(), 1u);
    EXPECT_EQ(plc.t.desktop.boxes[0].text, result.text);
    EXPECT_FALSE(plc.state().link.portHandle);
  }
}

TEST(Verify, TheReportShowsThreeParts) {
  PlcHarness plc;
  plc.LoadProgram(UnitProgram().Build());
  SyntheticCod factory = FactoryProgram();
  const VerifyResult result =
      VerifyProgram(plc.session(), PlcHarness::kPortName, PutCodFile(plc.t, "f.cod", factory));
  const std::string& text = result.text;
  EXPECT_NE(text.find("Program: same program, these per-unit values\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  serial number at " + std::to_string(factory.SerialOffset() + 1) +
                      ": 2345 / 5555  differs\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  DM20 at "), std::string::npos);
  EXPECT_NE(text.find("Sizes: PLC 2047 program bytes, file 2047 program bytes"), std::string::npos);

  const auto run = ParseJson(plc.state().record.runRecord);
  ASSERT_TRUE(run);
  EXPECT_EQ((*run)["kind"].text, "verify");
  EXPECT_EQ((*run)["outcome"].text, "per-unit-only");
  EXPECT_EQ((*run)["heading"].text, kPerUnitVerdict);
  EXPECT_TRUE((*run)["imageSha256"].IsNull());
}

TEST(Verify, NothingThatChangesThePlcGoesOnTheLine) {
  PlcHarness plc;
  plc.LoadProgram(UnitProgram().Build());
  SyntheticCod factory = FactoryProgram();
  VerifyProgram(plc.session(), PlcHarness::kPortName, PutCodFile(plc.t, "f.cod", factory));

  ASSERT_FALSE(plc.peer.blocksReceived.empty());
  for (const auto& block : plc.peer.blocksReceived) {
    ASSERT_GE(block.size(), 1u);
    EXPECT_NE(block[0], 0x30) << "program write";
    EXPECT_NE(block[0], 0x00) << "stop or start";
  }
  EXPECT_EQ(plc.peer.programWrites, 0);
  EXPECT_TRUE(plc.peer.running);
  for (const auto& write : plc.Writes()) {
    const std::string text(write.begin(), write.end());
    EXPECT_EQ(text.find("WR"), std::string::npos) << text;
  }
}

TEST(Verify, ASilentPlcCannotBeRead) {
  PlcHarness plc;
  plc.LoadProgram(UnitProgram().Build());
  plc.GoSilent();
  SyntheticCod file = UnitProgram();
  const VerifyResult result =
      VerifyProgram(plc.session(), PlcHarness::kPortName, PutCodFile(plc.t, "u.cod", file));
  EXPECT_EQ(result.verdict, VerifyVerdict::Unreadable);
  EXPECT_EQ(VerifyExitStatus(result), 11);
  EXPECT_NE(result.text.find("Sizes: PLC - program bytes, file 2047 program bytes"), std::string::npos)
      << result.text;
}

}  // namespace
}  // namespace velunor::test
