// The terminal's default update through velunor-plc-sim listening on a TCP port, in real
// time: once as an RFC 2217 device server and once as a raw TCP server, each with a small
// program; checked by exit status, what the terminal says, the log and the simulator's dump.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSocket.h"
#include "Programs.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"
#include "platform/NetworkPortOpener.h"

#if defined(VELUNOR_UPDATER_CLI_PATH) && defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::ProgramResult;
using test::ReadFileBytes;
using test::SimulatedPlc;
using test::TempDir;

constexpr int kCodSize = 1500;
constexpr int kInstrumentSerial = 3579;
constexpr int kTimeoutSeconds = 120;
const std::string kTransferAnswers = "n\nt\n";

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct NetworkCase {
  const char* name;
  std::vector<std::string> simArguments;
  const char* scheme;
  bool rawNote;   // the raw port's note is said
};

void PrintTo(const NetworkCase& c, std::ostream* out) { *out << c.name; }

class NetworkPortCli : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(NetworkPortCli, DefaultUpdateThroughTheTcpPort) {
  const NetworkCase& c = GetParam();
  TempDir dir;
  const std::string program = dir.File("program/");
  const std::string root = dir.File("root/");
  std::filesystem::create_directories(program + "KVR100");
  std::filesystem::create_directories(root);
  SyntheticCod instrument;
  instrument.size = kCodSize;
  instrument.fillerSeed = 5;
  instrument.serial = kInstrumentSerial;
  test::WriteFileBytes(dir.File("instrument.cod"), instrument.BuildString());
  SyntheticCod update;
  update.size = kCodSize;
  update.fillerSeed = 9;
  update.serial = 5555;
  test::WriteFileBytes(program + "velunor-updater.cod", update.BuildString());
  test::WriteFileBytes(program + "KVR100/KVR_FFFF.COD", update.BuildString());

  SimulatedPlc plc(dir.path(), "program " + dir.File("instrument.cod") + "\nrunning 1\n",
                   c.simArguments);
  ASSERT_TRUE(plc.ready());
  ASSERT_TRUE(plc.link().starts_with(c.scheme)) << plc.link();
  const ProgramResult run = test::RunProgram(
      VELUNOR_UPDATER_CLI_PATH, {"--port", plc.link(), "--log"},
      {{"VELUNOR_ROOT", root},
       {"VELUNOR_SETTINGS", dir.File("settings.conf")},
       {"VELUNOR_PROGRAM_PATH", program + "velunor-updater"}},
      kTransferAnswers, kTimeoutSeconds);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("Update complete: the new program runs in the PLC.\n"), std::string::npos)
      << run.output;
  // The raw port's limits are said once on the terminal and in the log for every open.
  EXPECT_EQ(Occurrences(run.output, kRawSocketNote), c.rawNote ? 1u : 0u) << run.output;
  const std::string log = ReadFileBytes(root + "updater.log");
  EXPECT_EQ(log.find(kRawSocketNote) != std::string::npos, c.rawNote);
  EXPECT_NE(log.find("COM port                     - " + plc.link()), std::string::npos);

  const auto dump = (plc.Stop(), plc.Dump());
  EXPECT_EQ(dump.at("writes"), "1");
  EXPECT_EQ(dump.at("dm 109"), std::to_string(kInstrumentSerial));
  // The settings remember the network port as the last one.
  EXPECT_NE(ReadFileBytes(dir.File("settings.conf")).find(plc.link()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, NetworkPortCli,
    ::testing::Values(NetworkCase{"rfc2217", {"--tcp", "0", "--rfc2217"}, "rfc2217://127.0.0.1:", false},
                      NetworkCase{"raw", {"--tcp", "0"}, "socket://127.0.0.1:", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The updater opens the port anew for each phase: its close and its next connect can reach
// the simulator in one wake-up (a busy machine), and the new host must not be turned away
// as a second one. The simulator is held stopped over the close and the connect, so both
// are waiting when it goes on.
TEST(SimulatorTcpPort, AHostThatClosesAndConnectsAgainAtOnceIsServed) {
  TempDir dir;
  SimulatedPlc plc(dir.path(), "running 1\n", {"--tcp", "0"});
  ASSERT_TRUE(plc.ready());
  const int port = std::stoi(plc.link().substr(plc.link().rfind(':') + 1));
  const int first = test::ConnectLoopback(port);
  ASSERT_GE(first, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));   // accepted meanwhile
  ASSERT_EQ(kill(plc.pid(), SIGSTOP), 0);
  close(first);
  const int second = test::ConnectLoopback(port);
  ASSERT_GE(second, 0);
  ASSERT_EQ(kill(plc.pid(), SIGCONT), 0);
  // Turned away, the connection would end (readable, with nothing to read) at once.
  pollfd watch{second, POLLIN, 0};
  const int ready = poll(&watch, 1, 1000);
  char byte = 0;
  EXPECT_FALSE(ready == 1 && read(second, &byte, 1) == 0) << "the simulator closed the new host";
  close(second);
}

}  // namespace
}  // namespace velunor

#endif
