// --restore against velunor-plc-sim over a real pseudo-terminal: the backup an update left,
// with its proof, puts the simulator's old program back byte for byte (its dump compared)
// with exit status 0 and keeps the program it replaced; another instrument's backup is
// refused with nothing written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CodTestFiles.h"
#include "MiniJson.h"
#include "Programs.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"

#if defined(VELUNOR_UPDATER_CLI_PATH) && defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::ReadFileBytes;
using test::SimulatedPlc;
using test::TempDir;

constexpr int kCodSize = 1500;          // small: a paced transfer of it takes a few seconds
constexpr int kInstrumentSerial = 2345;
constexpr int kTimeoutSeconds = 90;

class CliRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = dir_.File("program/");
    root_ = dir_.File("root/");
    std::filesystem::create_directories(program_);
    std::filesystem::create_directories(root_);
    instrument_.size = kCodSize;
    instrument_.fillerSeed = 5;
    instrument_.serial = kInstrumentSerial;
    test::WriteFileBytes(dir_.File("instrument.cod"), instrument_.BuildString());
  }

  std::string InstrumentState() const {
    return "program " + dir_.File("instrument.cod") + "\nrunning 1\n";
  }

  test::ProgramResult RunCli(const SimulatedPlc& plc, std::vector<std::string> arguments,
                             const std::string& input = {}) {
    arguments.insert(arguments.begin(), {"--port", plc.link()});
    return test::RunProgram(VELUNOR_UPDATER_CLI_PATH, arguments,
                            {{"VELUNOR_ROOT", root_},
                             {"VELUNOR_SETTINGS", dir_.File("settings.conf")},
                             {"VELUNOR_PROGRAM_PATH", program_ + "velunor-updater"},
                             {"VELUNOR_EXTRA_PORTS", plc.link()}},
                            input, kTimeoutSeconds);
  }

  std::vector<std::string> Backups() const {
    std::vector<std::string> found;
    std::error_code error;
    const std::string folder = root_ + "backups/" + std::to_string(kInstrumentSerial);
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.path().extension() == ".upd") found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  TempDir dir_;
  std::string program_;
  std::string root_;
  SyntheticCod instrument_;
};

TEST_F(CliRestore, TheBackupOfAnUpdatePutsTheOldProgramBack) {
  SyntheticCod update = instrument_;
  update.fillerSeed = 9;
  update.serial = 5555;
  test::WriteFileBytes(dir_.File("update.cod"), update.BuildString());
  SimulatedPlc plc(dir_.path(), InstrumentState());
  ASSERT_TRUE(plc.ready());

  // "n" first: a warnings question on a slow machine takes No, and the update goes on.
  const auto updated = RunCli(plc, {"--cod", dir_.File("update.cod")}, "n\nt\n");
  ASSERT_EQ(updated.exitStatus, 0) << updated.output;
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 1u) << updated.output;
  EXPECT_EQ(ReadFileBytes(backups[0]), instrument_.BuildString());

  EXPECT_TRUE(std::filesystem::exists(backups[0] + ".proof"));

  const auto restored = RunCli(plc, {"--restore", backups[0], "--transfer", "--json"});
  EXPECT_EQ(restored.exitStatus, 0) << restored.output;
  EXPECT_NE(restored.output.find("Program restored: the PLC holds the file's program."),
            std::string::npos) << restored.output;
  const std::string last = restored.output.substr(restored.output.rfind("{\"schemaVersion\""));
  const auto record = test::ParseJson(last.substr(0, last.find('\n')));
  ASSERT_TRUE(record.has_value()) << restored.output;
  EXPECT_EQ((*record)["kind"].text, "restore");
  EXPECT_EQ((*record)["outcome"].text, "restored");
  EXPECT_EQ((*record)["restore"]["verify"].text, "identical");
  EXPECT_EQ((*record)["heading"].text, "Program restored: the PLC holds the file's program.");

  const auto dump = (plc.Stop(), plc.Dump());
  EXPECT_EQ(dump.at("writes"), "2");
  EXPECT_EQ(dump.at("dm 109"), std::to_string(kInstrumentSerial));
  EXPECT_EQ(ReadFileBytes(plc.DumpProgramPath()), instrument_.BuildString());
  // The restore kept the update's program it replaced, beside the first backup.
  const std::vector<std::string> after = Backups();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ((*record)["backup"].text, after[0] == backups[0] ? after[1] : after[0]);
  // That is the update's program with the instrument's serial number patched in.
  EXPECT_NE(ReadFileBytes((*record)["backup"].text), instrument_.BuildString());
  EXPECT_TRUE(std::filesystem::exists((*record)["backup"].text + ".proof"));
}

TEST_F(CliRestore, AnotherInstrumentsBackupIsRefusedAndNothingWritten) {
  SyntheticCod other = instrument_;
  other.serial = 3456;
  other.fillerSeed = 11;
  const std::string folder = root_ + "backups/3456/";
  std::filesystem::create_directories(folder);
  test::PutSavedProgram(folder + "20261221T223500Z.upd", other.BuildString(), 3456);
  SimulatedPlc plc(dir_.path(), InstrumentState());
  ASSERT_TRUE(plc.ready());

  const auto run = RunCli(plc, {"--restore", folder + "20261221T223500Z.upd", "--transfer"});
  EXPECT_EQ(run.exitStatus, 12) << run.output;
  EXPECT_NE(run.output.find("The file holds the program of instrument 3456; this instrument is 2345."),
            std::string::npos) << run.output;

  const auto dump = (plc.Stop(), plc.Dump());
  EXPECT_EQ(dump.at("writes"), "0");
  EXPECT_EQ(dump.at("running"), "1");
  EXPECT_EQ(ReadFileBytes(plc.DumpProgramPath()), instrument_.BuildString());
}

}  // namespace
}  // namespace velunor

#endif
