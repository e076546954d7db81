// A line lost in the middle of the program write, in real time: the simulator on its
// pseudo-terminal killed, the terminal wizard's run is line-lost with exit status 13 and the
// record says the PLC was stopped, never that the port did not open. And network port names
// that can never open are wrong usage (2) before anything is opened: a listening socket
// whose port a careless reading of such a name would reach sees no connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MiniJson.h"
#include "Programs.h"
#include "TempDir.h"
#include "sim/SyntheticCod.h"

#if defined(VELUNOR_UPDATER_CLI_PATH) && defined(VELUNOR_PLC_SIM_PATH)

namespace velunor {
namespace {

using test::ProgramResult;
using test::ReadFileBytes;
using test::TempDir;

constexpr int kTimeoutSeconds = 120;

struct Folders {
  Folders() {
    std::filesystem::create_directories(program + "KVR100");
    std::filesystem::create_directories(root);
    SyntheticCod instrument;
    instrument.size = 1500;
    instrument.fillerSeed = 5;
    instrument.serial = 2345;
    test::WriteFileBytes(dir.File("instrument.cod"), instrument.BuildString());
    SyntheticCod update = instrument;
    update.fillerSeed = 9;
    test::WriteFileBytes(program + "velunor-updater.cod", update.BuildString());
  }
  std::map<std::string, std::string> Environment(const std::string& port) const {
    return {{"VELUNOR_ROOT", root},
            {"VELUNOR_SETTINGS", dir.File("settings.conf")},
            {"VELUNOR_PROGRAM_PATH", program + "velunor-updater"},
            {"VELUNOR_EXTRA_PORTS", port}};
  }
  TempDir dir;
  std::string program = dir.File("program/");
  std::string root = dir.File("root/");
};

TEST(LineLostCli, TheSimulatorKilledDuringTheWriteIsALostLine) {
  Folders folders;
  test::SimulatedPlc plc(folders.dir.path(), "program " + folders.dir.File("instrument.cod") + "\nrunning 1\n");
  ASSERT_TRUE(plc.ready());
  const test::SignalOnOutput killPlc{"Programming PLC... 20%", SIGKILL, 200, plc.pid()};
  const ProgramResult run = test::RunProgram(VELUNOR_UPDATER_CLI_PATH, {"--port", plc.link(), "--json"},
                                             folders.Environment(plc.link()), "n\nt\n", kTimeoutSeconds, &killPlc);
  EXPECT_FALSE(run.timedOut) << run.output;
  EXPECT_EQ(run.exitStatus, 13) << run.output;
  EXPECT_EQ(run.output.find("nothing was written to the PLC"), std::string::npos) << run.output;
  const std::string records = ReadFileBytes(folders.root + "runs.jsonl");
  const auto record = test::ParseJson(records.substr(0, records.find('\n')));
  ASSERT_TRUE(record) << records;
  EXPECT_EQ((*record)["outcome"].text, "line-lost");
  EXPECT_NE((*record)["plcState"].text.find("The PLC is stopped"), std::string::npos) << records;
}

// A socket listening on the loopback, whose connections are only counted.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 8);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    fcntl(fd_, F_SETFL, O_NONBLOCK);
  }
  ~Listener() { close(fd_); }
  int port() const { return port_; }
  bool Connected() const {
    const int accepted = accept(fd_, nullptr, nullptr);
    if (accepted < 0) return false;
    close(accepted);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(LineLostCli, MalformedNetworkNamesAreWrongUsageAndConnectNowhere) {
  Folders folders;
  Listener listener;
  const std::string port = std::to_string(listener.port());
  const std::vector<std::vector<std::string>> cases = {
      {"--port", "rfc2217://127.0.0.1"},
      {"--port", "socket://127.0.0.1:0"},
      {"--port", "rfc2217://127.0.0.1:" + std::to_string(listener.port() + 65536)},   // wraps to the listener
      {"--port", "socket://127.0.0.1:" + port + "x"},
      {"--station", "--port", "/dev/null", "--port", "rfc2217://127.0.0.1:" + std::to_string(listener.port() + 65536)},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    const ProgramResult run = test::RunProgram(VELUNOR_UPDATER_CLI_PATH, arguments,
                                               folders.Environment("/dev/null"), "", kTimeoutSeconds);
    EXPECT_EQ(run.exitStatus, 2) << run.output;
    EXPECT_NE(run.output.find("--port " + arguments.back() + ": "), std::string::npos) << run.output;
    EXPECT_FALSE(listener.Connected());
    EXPECT_FALSE(std::filesystem::exists(folders.root + "runs.jsonl"));
  }
}

}  // namespace
}  // namespace velunor

#endif
