// Updates interrupted during the transfer, the terminal wizard against velunor-plc-sim in
// real time (as the ordinary user the suite runs as). SIGTERM: the run ends with the shell's
// status, a last line saying where it stopped and what the PLC holds, a log whose every line
// is whole and one run record "interrupted"; the port is free at once, and the PLC, left in
// the middle of a block, takes the next run's update. SIGKILL: the next run is answered too.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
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
constexpr int kIntoTheWriteMs = 300;

// The instrument's program on the simulator, the update beside the updater.
struct InterruptedLine {
  InterruptedLine() {
    std::filesystem::create_directories(program + "KVR100");
    std::filesystem::create_directories(root);
    SyntheticCod instrument;
    instrument.size = 1000;   // the transfer's program write takes about 1.3 s
    instrument.fillerSeed = 5;
    instrument.serial = 2345;
    test::WriteFileBytes(dir.File("instrument.cod"), instrument.BuildString());
    SyntheticCod update = instrument;
    update.fillerSeed = 9;
    test::WriteFileBytes(program + "velunor-updater.cod", update.BuildString());
  }

  test::ProgramResult Run(const test::SimulatedPlc& plc, std::vector<std::string> extra,
                          const test::SignalOnOutput* signal = nullptr) {
    std::vector<std::string> arguments = {"--port", plc.link(), "--log"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return test::RunProgram(VELUNOR_UPDATER_CLI_PATH, arguments,
                            {{"VELUNOR_ROOT", root},
                             {"VELUNOR_SETTINGS", dir.File("settings.conf")},
                             {"VELUNOR_PROGRAM_PATH", program + "velunor-updater"},
                             {"VELUNOR_EXTRA_PORTS", plc.link()}},
                            "n\nt\n", kTimeoutSeconds, signal);
  }
  std::string InstrumentState() const { return "program " + dir.File("instrument.cod") + "\nrunning 1\n"; }

  TempDir dir;
  std::string program = dir.File("program/");
  std::string root = dir.File("root/");
};

TEST(Interrupt, SigtermDuringTheTransferEndsAtASafePointAndTheNextRunCompletes) {
  InterruptedLine line;
  test::SimulatedPlc plc(line.dir.path(), line.InstrumentState(), {"--no-pacing"});
  ASSERT_TRUE(plc.ready());

  // Early in the program write.
  const test::SignalOnOutput term{"Programming PLC...", SIGTERM, kIntoTheWriteMs};
  const test::ProgramResult interrupted = line.Run(plc, {}, &term);
  EXPECT_EQ(interrupted.exitStatus, 143) << interrupted.output;
  EXPECT_NE(interrupted.output.find("\nInterrupted during the transfer: the PLC is stopped and "),
            std::string::npos) << interrupted.output;
  EXPECT_NE(interrupted.output.find("; run the update again.\n"), std::string::npos)
      << interrupted.output;

  const std::string log = ReadFileBytes(line.root + "updater.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  EXPECT_NE(log.find("Interrupted                  - interrupted during the transfer"),
            std::string::npos);
  const std::string records = ReadFileBytes(line.root + "runs.jsonl");
  ASSERT_EQ(std::count(records.begin(), records.end(), '\n'), 1) << records;
  ASSERT_EQ(records.back(), '\n');
  const auto record = test::ParseJson(records.substr(0, records.size() - 1));
  ASSERT_TRUE(record) << records;
  EXPECT_EQ((*record)["outcome"].text, "interrupted");

  // At once: the port opens for the same user and the PLC takes the update.
  const test::ProgramResult next = line.Run(plc, {});
  EXPECT_EQ(next.exitStatus, 0) << next.output;
  EXPECT_NE(next.output.find("Update complete: the new program runs in the PLC."),
            std::string::npos) << next.output;
  EXPECT_EQ(plc.Stop(), 0);
  EXPECT_EQ(plc.Dump()["writes"], "1");   // only the second run wrote a program
}

// A host killed in the middle of its block leaves the exclusive flag set and the PLC inside
// the exchange; the simulator, as a real device and PLC, frees both, so the next run of the
// same ordinary user opens the port and is answered.
TEST(Interrupt, AHostKilledDuringTheTransferLeavesThePortAndThePlcFree) {
  InterruptedLine line;
  test::SimulatedPlc plc(line.dir.path(), line.InstrumentState(), {"--no-pacing"});
  ASSERT_TRUE(plc.ready());
  const test::SignalOnOutput kill{"Programming PLC...", SIGKILL, kIntoTheWriteMs};
  const test::ProgramResult killed = line.Run(plc, {}, &kill);
  EXPECT_EQ(killed.exitStatus, -1);

  const test::ProgramResult next = line.Run(plc, {"--download"});
  EXPECT_EQ(next.exitStatus, 0) << next.output;
  EXPECT_NE(next.output.find("Service download complete"), std::string::npos) << next.output;
}

// The record of a run a SIGTERM ends early, late in its reading, or in its write or verify
// (a paced line and a program whose update takes about 35 s): its duration is the time the
// run really took, never the waits the cut line let pass at once, and the log's stamps run
// no further. The run lies within the program's life, which the test measures around it, and
// starts as the program does.
class InterruptedRecord : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedRecord, SaysHowLongTheRunReallyTook) {
  const int afterMs = GetParam();
  InterruptedLine line;
  SyntheticCod instrument;
  instrument.size = 8000;
  instrument.fillerSeed = 5;
  instrument.serial = 2345;
  test::WriteFileBytes(line.dir.File("instrument.cod"), instrument.BuildString());
  SyntheticCod update = instrument;
  update.fillerSeed = 9;
  test::WriteFileBytes(line.program + "velunor-updater.cod", update.BuildString());
  test::SimulatedPlc plc(line.dir.path(), line.InstrumentState());
  ASSERT_TRUE(plc.ready());

  const test::SignalOnOutput term{"", SIGTERM, afterMs};
  const auto began = std::chrono::steady_clock::now();
  const test::ProgramResult interrupted = line.Run(plc, {"--verify-after"}, &term);
  const auto wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
  EXPECT_EQ(interrupted.exitStatus, 143) << interrupted.output;
  const std::string records = ReadFileBytes(line.root + "runs.jsonl");
  const auto record = test::ParseJson(records.substr(0, records.find('\n')));
  ASSERT_TRUE(record) << records;
  EXPECT_EQ((*record)["outcome"].text, "interrupted");
  const double durationMs = (*record)["durationMs"].number;
  EXPECT_LE(durationMs, wallMs) << records;
  EXPECT_GE(durationMs, wallMs - 1000) << records;

  // "M 123456 Key ..." (M the level's mark, a space for information): the stamps of the
  // first and the last line.
  std::vector<double> stamps;
  for (const std::string& logLine : test::ReadLines(line.root + "updater.log")) {
    if (logLine.size() > 2 && logLine[1] == ' ' && std::isdigit(static_cast<unsigned char>(logLine[2]))) {
      stamps.push_back(std::stod(logLine.substr(2, logLine.find(' ', 2) - 2)));
    }
  }
  ASSERT_GE(stamps.size(), 2u) << ReadFileBytes(line.root + "updater.log");
  EXPECT_LE(stamps.back() - stamps.front(), wallMs);
}

INSTANTIATE_TEST_SUITE_P(AfterTheStart, InterruptedRecord, ::testing::Values(300, 5000, 25000),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Sigterm" + std::to_string(info.param) + "ms";
                         });

}  // namespace
}  // namespace velunor

#endif
