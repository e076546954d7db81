// Capture and replay in real time: the terminal wizard runs a road against velunor-plc-sim
// with --capture; then, in a fresh folder, against velunor-plc-sim --replay of that
// capture. The replay must give the same log (ticks, dates and folders aside), the same
// heading and the same exit status, and the simulator must report that the host followed
// the capture to its end. The captures kept under tests/integration/captures replay the
// same way against today's updater, as regression data.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <ostream>
#include <string>
#include <vector>

#include "Programs.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"

#if defined(VELUNOR_UPDATER_CLI_PATH) && defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::ProgramResult;
using test::ReadFileBytes;
using test::SimulatedPlc;

constexpr int kCodSize = 3000;
constexpr int kTimeoutSeconds = 120;

const std::string kCaptures = VELUNOR_CAPTURES_DIR;

// One folder with the updater's files and the instrument's program, as CliUpdate has it.
struct Bench {
  explicit Bench(const std::string& folder) : folder(folder) {
    std::filesystem::create_directories(folder + "program/KVR100");
    std::filesystem::create_directories(folder + "root");
    SyntheticCod instrument;
    instrument.size = kCodSize;
    instrument.fillerSeed = 5;
    instrument.serial = 2345;
    instrument.relay3000 = 0x0042;
    instrument.t48 = 250;
    test::WriteFileBytes(folder + "instrument.cod", instrument.BuildString());
    SyntheticCod update;
    update.size = kCodSize;
    update.fillerSeed = 9;
    update.serial = 5555;
    test::WriteFileBytes(folder + "program/velunor-updater.cod", update.BuildString());
    test::WriteFileBytes(folder + "program/KVR100/KVR_FFFF.COD", update.BuildString());
  }

  std::string State() const { return "program " + folder + "instrument.cod\nrunning 1\n"; }

  ProgramResult Run(const SimulatedPlc& plc, std::vector<std::string> arguments,
                    const std::string& input) {
    arguments.insert(arguments.begin(), {"--port", plc.link(), "--log"});
    return test::RunProgram(VELUNOR_UPDATER_CLI_PATH, arguments,
                            {{"VELUNOR_ROOT", folder + "root/"},
                             {"VELUNOR_SETTINGS", folder + "settings.conf"},
                             {"VELUNOR_PROGRAM_PATH", folder + "program/velunor-updater"},
                             {"VELUNOR_EXTRA_PORTS", plc.link()}},
                            input, kTimeoutSeconds);
  }

  // The log without what differs between two runs of one road: the run header (its date and
  // command line), the ticks, the clock's minutes and this folder's path.
  std::string Log() const {
    const std::string log = ReadFileBytes(folder + "root/updater.log");
    return Normal(std::regex_replace(log, std::regex("(^|\n)=== [^\n]*"), "$1=== run"));
  }
  std::string Normal(std::string text) const {
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "<dir>/");
    text = std::regex_replace(text, std::regex("(^|\n)(.) [0-9]+ "), "$1$2 ");
    // A backup is named by the UTC time of its run.
    text = std::regex_replace(text, std::regex("[0-9]{8}T[0-9]{6}Z\\.upd"), "<time>.upd");
    return std::regex_replace(text, std::regex("[0-9]{1,2}:[0-9]{2}"), "hh:mm");
  }

  std::string folder;
};

struct Road {
  const char* name;
  std::vector<std::string> updaterArguments;
  std::vector<std::string> simulatorArguments;
  std::string answers;
  int exitStatus;
  const char* heading;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

const Road kRoads[] = {
    {"default", {}, {}, "n\nt\n", 0, "Update complete successfully."},
    {"production",
     {"--production", "--operator", "Anna"},
     {},
     "2\n2\n2\n2\n2\n2\n2\n\n2345\nACME Labs\n-\n1=77\n\nt\n",
     0,
     "Update complete successfully."},
    // The single pass (--no-retry) keeps these two roads, and their captures, short.
    {"refused_program", {"--no-retry"}, {"--fault", "refuse-program"}, "n\nt\n", 8,
     "Update is not complete!"},
    // Noise on the PLC's answers: every packet it sends carries a spoilt check byte. The
    // reading meets warnings (answered No: go on) and so saves no backup, which --no-backup
    // lets go; the write's answer is damaged too, so it confirms nothing and the update ends
    // in the write error.
    {"noise", {"--no-retry", "--no-backup"}, {"--fault", "bad-checksum"}, "n\nt\n", 8, "Update is not complete!"},
};

class Replay : public ::testing::TestWithParam<Road> {};

TEST_P(Replay, ReproducesTheLogAndTheOutcome) {
  const Road& road = GetParam();
  test::TempDir dir;
  Bench live(dir.File("live/"));
  Bench replayed(dir.File("replayed/"));
  const std::string capture = dir.File("line.capture");

  ProgramResult first;
  {
    SimulatedPlc plc(live.folder, live.State(), road.simulatorArguments);
    ASSERT_TRUE(plc.ready());
    std::vector<std::string> arguments = road.updaterArguments;
    arguments.insert(arguments.end(), {"--capture", capture});
    first = live.Run(plc, arguments, road.answers);
  }
  EXPECT_EQ(first.exitStatus, road.exitStatus) << first.output;
  EXPECT_NE(first.output.find(road.heading), std::string::npos) << first.output;
  const std::string captured = ReadFileBytes(capture);
  ASSERT_EQ(captured.rfind("# velunor line capture 1\n", 0), 0u);
  EXPECT_LT(captured.size(), 100'000u);

  ProgramResult second;
  {
    SimulatedPlc plc(replayed.folder, replayed.State(), {"--replay", capture});
    ASSERT_TRUE(plc.ready());
    second = replayed.Run(plc, road.updaterArguments, road.answers);
    plc.Stop();
    EXPECT_NE(ReadFileBytes(replayed.folder + "plc-sim.out").find("replay: end of capture after"),
              std::string::npos)
        << ReadFileBytes(replayed.folder + "plc-sim.out");
  }
  EXPECT_EQ(second.exitStatus, first.exitStatus) << second.output;
  EXPECT_EQ(replayed.Normal(second.output), live.Normal(first.output));
  EXPECT_EQ(replayed.Log(), live.Log());

  // Kept as regression data when asked to (VELUNOR_KEEP_CAPTURES names the folder).
  if (const char* keep = std::getenv("VELUNOR_KEEP_CAPTURES")) {
    test::WriteFileBytes(std::string(keep) + "/" + road.name + ".capture", captured);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, Replay, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// The kept captures: each replays to its end with the outcome it was captured with.
class KeptCapture : public ::testing::TestWithParam<Road> {};

TEST_P(KeptCapture, ReplaysToItsEnd) {
  const Road& road = GetParam();
  const std::string capture = kCaptures + "/" + road.name + ".capture";
  ASSERT_TRUE(test::FileExists(capture)) << capture;
  test::TempDir dir;
  Bench bench(dir.path());
  SimulatedPlc plc(bench.folder, bench.State(), {"--replay", capture});
  ASSERT_TRUE(plc.ready());
  const ProgramResult run = bench.Run(plc, road.updaterArguments, road.answers);
  plc.Stop();
  EXPECT_EQ(run.exitStatus, road.exitStatus) << run.output;
  EXPECT_NE(run.output.find(road.heading), std::string::npos) << run.output;
  const std::string report = ReadFileBytes(bench.folder + "plc-sim.out");
  EXPECT_NE(report.find("replay: end of capture after"), std::string::npos) << report;
  EXPECT_EQ(report.find("departure"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Kept, KeptCapture, ::testing::Values(kRoads[0], kRoads[2]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velunor

#endif
