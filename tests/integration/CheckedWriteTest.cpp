// The checks around the write, in the terminal wizard against velunor-plc-sim over a real
// pseudo-terminal in real time: --verify-after reads the program back after the final test
// and catches a PLC that stored another byte than it was sent; --skip-identical writes
// nothing to an instrument that already holds the image. A small program keeps each road
// short.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Programs.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"

#if defined(VELUNOR_UPDATER_CLI_PATH) && defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::ProgramResult;
using test::SimulatedPlc;
using test::TempDir;

constexpr int kCodSize = 800;
constexpr int kInstrumentSerial = 2345;
constexpr int kTimeoutSeconds = 120;
constexpr int kAlteredOffset = 291;   // 0x0123
// As the other real-time roads answer: No to a warnings question, then Transfer.
const std::string kTransferAnswers = "n\nt\n";

class CheckedWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = dir_.File("program/");
    root_ = dir_.File("root/");
    std::filesystem::create_directories(program_);
    std::filesystem::create_directories(root_);
    SyntheticCod instrument;
    instrument.size = kCodSize;
    instrument.fillerSeed = 5;
    instrument.serial = kInstrumentSerial;
    instrumentBytes_ = instrument.BuildString();
    test::WriteFileBytes(dir_.File("instrument.cod"), instrumentBytes_);
    SyntheticCod update = instrument;
    update.fillerSeed = 9;
    test::WriteFileBytes(dir_.File("update.cod"), update.BuildString());
  }

  std::string InstrumentState() const {
    return "program " + dir_.File("instrument.cod") + "\nrunning 1\n";
  }

  ProgramResult RunCli(const SimulatedPlc& plc, const std::string& codFile,
                       std::vector<std::string> arguments, const std::string& input) {
    arguments.insert(arguments.begin(), {"--port", plc.link(), "--cod", dir_.File(codFile), "--json"});
    return test::RunProgram(VELUNOR_UPDATER_CLI_PATH, arguments,
                            {{"VELUNOR_ROOT", root_},
                             {"VELUNOR_SETTINGS", dir_.File("settings.conf")},
                             {"VELUNOR_PROGRAM_PATH", program_ + "velunor-updater"},
                             {"VELUNOR_EXTRA_PORTS", plc.link()}},
                            input, kTimeoutSeconds);
  }

  TempDir dir_;
  std::string program_;
  std::string root_;
  std::string instrumentBytes_;
};

// The simulator answers the write 30 00 but keeps one byte changed: without the verify the
// run would pass; with it the run is a write error (8) that names the byte, and the record
// says the PLC holds other bytes.
TEST_F(CheckedWrite, VerifyAfterCatchesAnAlteredProgram) {
  SimulatedPlc plc(dir_.path(), InstrumentState(),
                   {"--fault", "alter-program=" + std::to_string(kAlteredOffset)});
  ASSERT_TRUE(plc.ready());
  const ProgramResult run = RunCli(plc, "update.cod", {"--verify-after"}, kTransferAnswers);
  EXPECT_EQ(run.exitStatus, 8) << run.output;
  EXPECT_NE(run.output.find("Verify after write: the PLC holds other bytes at 0x0123"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("\"outcome\":\"write-error\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"verifyAfter\":\"differs\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Update failed: Verify after write"), std::string::npos) << run.output;
  plc.Stop();
  EXPECT_EQ(plc.Dump()["writes"], "1");
}

// The instrument holds exactly the image the update would send: the run ends after its
// read-back with exit 0, the simulator took no write, and no backup was made.
TEST_F(CheckedWrite, SkipIdenticalWritesNothingToACurrentInstrument) {
  SimulatedPlc plc(dir_.path(), InstrumentState());
  ASSERT_TRUE(plc.ready());
  const ProgramResult run = RunCli(plc, "instrument.cod", {"--skip-identical"}, "");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("PLC program is already current."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"outcome\":\"already-current\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"backup\":null"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(root_ + "backups"));
  plc.Stop();
  EXPECT_EQ(plc.Dump()["writes"], "0");
  EXPECT_EQ(test::ReadFileBytes(plc.DumpProgramPath()).substr(1), instrumentBytes_.substr(1));
}

}  // namespace
}  // namespace velunor

#endif
