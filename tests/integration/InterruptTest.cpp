// An update that SIGTERM interrupts during the transfer, the terminal wizard against
// velunor-plc-sim in real time (as the ordinary user the suite runs as): it ends with the
// shell's status, a last line saying where it stopped and what the PLC holds, a log whose
// every line is whole and one run record "interrupted"; the port is free at once, and the
// PLC, left in the middle of a block, takes the next run's update.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "MiniJson.h"
#include "Programs.h"
#include "TempDir.h"
#include "sim/SyntheticCod.h"

#if defined(VELUNOR_UPDATER_CLI_PATH) && defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::ReadFileBytes;
using test::TempDir;

constexpr int kTimeoutSeconds = 120;

TEST(Interrupt, SigtermDuringTheTransferEndsAtASafePointAndTheNextRunCompletes) {
  TempDir dir;
  const std::string program = dir.File("program/");
  const std::string root = dir.File("root/");
  std::filesystem::create_directories(program + "KVR100");
  std::filesystem::create_directories(root);
  SyntheticCod instrument;
  instrument.size = 3000;   // the transfer's program write takes about 3.5 s
  instrument.fillerSeed = 5;
  instrument.serial = 2345;
  test::WriteFileBytes(dir.File("instrument.cod"), instrument.BuildString());
  SyntheticCod update = instrument;
  update.fillerSeed = 9;
  test::WriteFileBytes(program + "velunor-updater.cod", update.BuildString());

  test::SimulatedPlc plc(dir.path(), "program " + dir.File("instrument.cod") + "\nrunning 1\n");
  ASSERT_TRUE(plc.ready());
  const std::map<std::string, std::string> environment = {
      {"VELUNOR_ROOT", root},
      {"VELUNOR_SETTINGS", dir.File("settings.conf")},
      {"VELUNOR_PROGRAM_PATH", program + "velunor-updater"},
      {"VELUNOR_EXTRA_PORTS", plc.link()}};
  const std::vector<std::string> arguments = {"--port", plc.link(), "--log"};

  // A second into the program write.
  const test::SignalOnOutput term{"Programming PLC...", SIGTERM, 1000};
  const test::ProgramResult interrupted = test::RunProgram(
      VELUNOR_UPDATER_CLI_PATH, arguments, environment, "n\nt\n", kTimeoutSeconds, &term);
  EXPECT_EQ(interrupted.exitStatus, 143) << interrupted.output;
  EXPECT_NE(interrupted.output.find("\nInterrupted during the transfer: the PLC is stopped and "),
            std::string::npos) << interrupted.output;
  EXPECT_NE(interrupted.output.find("; run the update again.\n"), std::string::npos)
      << interrupted.output;

  const std::string log = ReadFileBytes(root + "updater.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  EXPECT_NE(log.find("Interrupted                  - interrupted during the transfer"),
            std::string::npos);
  const std::string records = ReadFileBytes(root + "runs.jsonl");
  ASSERT_EQ(std::count(records.begin(), records.end(), '\n'), 1) << records;
  ASSERT_EQ(records.back(), '\n');
  const auto record = test::ParseJson(records.substr(0, records.size() - 1));
  ASSERT_TRUE(record) << records;
  EXPECT_EQ((*record)["outcome"].text, "interrupted");

  // At once: the port opens for the same user and the PLC takes the update.
  const test::ProgramResult next = test::RunProgram(VELUNOR_UPDATER_CLI_PATH, arguments,
                                                    environment, "n\nt\n", kTimeoutSeconds);
  EXPECT_EQ(next.exitStatus, 0) << next.output;
  EXPECT_NE(next.output.find("Update complete: the new program runs in the PLC."),
            std::string::npos) << next.output;
  EXPECT_EQ(plc.Stop(), 0);
  EXPECT_EQ(plc.Dump()["writes"], "1");   // only the second run wrote a program
}

}  // namespace
}  // namespace velunor

#endif
