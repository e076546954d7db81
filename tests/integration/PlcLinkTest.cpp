// The POSIX serial port against velunor-plc-sim over a real pseudo-terminal, in real time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "OpenThrough.h"
#include "TempDir.h"
#include "core/Session.h"
#include "core/SettingsStore.h"
#include "log/EventLog.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixPlatform.h"
#include "platform/posix/PosixSerialPort.h"
#include "plc/BlockProtocol.h"
#include "plc/SerialLink.h"
#include "plc/TextCommands.h"

// These tests start the simulator as a child process, wait for its "ready" line, then open its
// link through the session's own serial code. SimProcess owns the child and the pipe that carries
// its output, while RealSession puts a session on the POSIX clock, file store and port opener.
// Where a test talks to the PLC, it closes the port, stops the simulator with SIGTERM and checks
// the exit status. The usage and state file tests instead wait for the simulator to end by itself
// with status 2.
extern char** environ;

namespace velunor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// velunor-plc-sim as a child process with its standard output and error piped.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& args) {
    int out[2];
    // On failure pid_ and output_ both stay -1. With O_CLOEXEC the child loses the original pipe
    // ends at exec and keeps only the copies on descriptors 1 and 2.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<std::string> all = {VELUNOR_PLC_SIM_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, so that vector must not change between here and
    // the spawn.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, ReadLine would never see end of file after the child's
    // exit.
    close(out[1]);
    output_ = out[0];
  }
  ~SimProcess() {
    // Wait sets pid_ to -1, so a child already collected is not signalled again under a number the
    // system may have reused.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }

  // The next line of output within timeoutMs ("" when none came).
  std::string ReadLine(int timeoutMs) {
    std::string line;
    for (;;) {
      // One read can bring several lines or part of one. What follows the newline stays in
      // buffered_ for the next call.
      const std::size_t end = buffered_.find('\n');
      if (end != std::string::npos) {
        line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
      }
      pollfd watch{output_, POLLIN, 0};
      // The timeout starts afresh with each poll, so a line that arrives in pieces can take longer
      // than timeoutMs in total.
      if (poll(&watch, 1, timeoutMs) <= 0) return "";
      char chunk[256];
      const ssize_t n = read(output_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffered_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Sends a signal and returns the exit status (-1 when it did not end normally).
  int Stop(int signalNumber) {
    kill(pid_, signalNumber);
    return Wait();
  }
  // Blocks without a time limit until the child ends. Death by a signal gives -1, which no exit
  // status can equal.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffered_;
};

// Members are built in the order declared: root comes before ports and MakePlatform, which use its
// path, and session comes last because its constructor is given the others. It is also destroyed
// first, while they still exist.
struct RealSession {
  RealSession() : session(clock, settings, ports, files, MakePlatform()) {}
  Platform MakePlatform() {
    Platform platform;
    platform.programPath = root.File("velunor-updater");
    platform.rootFolder = root.path();
    platform.utcNow = [] { return UtcTime{2005, 3, 5, 9, 7}; };
    return platform;
  }
  TempDir root;
  PosixClock clock;
  MemorySettingsStore settings;
  PosixFileStore files;
  PosixPortOpener ports{PosixPortConfig{"/sys/class/tty/", root.path(), ""}};
  Session session;
};

TEST(PlcLink, TalksToTheSimulatorOverAPseudoTerminal) {
  TempDir dir;
  Bytes cod(200);
  for (std::size_t k = 0; k < cod.size(); ++k) cod[k] = static_cast<std::uint8_t>(k);
  WriteFileBytes(dir.File("prog.cod"), std::string(cod.begin(), cod.end()));
  WriteFileBytes(dir.File("state"), "program prog.cod\ndm 21 300\n");
  const std::string link = dir.File("plc");
  SimProcess sim({"--pty", link, "--state", dir.File("state"), "--dump", dir.File("dump"),
                  "--trace", dir.File("trace")});
  ASSERT_EQ(sim.ReadLine(5000), "ready " + link);

  RealSession real;
  SessionState& state = real.session.state;
  state.link.portHandle = PLCOpenComport(real.session, link);
  ASSERT_TRUE(state.link.portHandle);

  EXPECT_TRUE(GreetingTest(real.session));
  EXPECT_EQ(ReadDM(real.session, 21), 300);

  Bytes answer(20000);
  const std::uint8_t read[] = {0x32, 0x01};
  const int n = PLCSession(real.session, state.link.portHandle.get(), read, 2, answer.data(), 20000);
  ASSERT_EQ(n, 206);
  EXPECT_TRUE(std::equal(cod.begin() + 1, cod.end(), answer.begin() + 5));
  EXPECT_EQ(state.readings.errorCount, 0);
  EXPECT_EQ(state.readings.warningCount, 0);

  // The port is held: a second open of the same name is refused.
  std::string reason;
  EXPECT_EQ(OpenThrough(real.ports, link, reason), nullptr);
  EXPECT_NE(reason.find("in use by another program"), std::string::npos) << reason;
  EXPECT_EQ(PLCOpenComport(real.session, link), nullptr);
  EXPECT_EQ(state.readings.errorCount, 1);

  ClosePort(real.session);
  EXPECT_EQ(sim.Stop(SIGTERM), 0);
  const std::string dump = ReadFileBytes(dir.File("dump"));
  EXPECT_NE(dump.find("dm 21 300\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("writes 0\n"), std::string::npos) << dump;
  std::string dumped = ReadFileBytes(dir.File("dump.cod"));
  cod[0] = 0x02;
  EXPECT_EQ(dumped, std::string(cod.begin(), cod.end()));
  EXPECT_NE(ReadFileBytes(dir.File("trace")).find(" rx 05 ."), std::string::npos);
  EXPECT_FALSE(FileExists(link));
}

// --latency holds every reply back: over the real line the text commands notice the late
// replies, wait for them, and read every value right; a bad latency is wrong usage.
TEST(PlcLink, ALatencyOfTheSimulatorIsServed) {
  TempDir dir;
  WriteFileBytes(dir.File("state"), "dm 21 300\nrelay 3101 1\nt48 250\n");
  const std::string link = dir.File("plc");
  SimProcess sim({"--pty", link, "--state", dir.File("state"), "--no-pacing", "--latency", "150"});
  ASSERT_EQ(sim.ReadLine(5000), "ready " + link);
  RealSession real;
  real.session.state.link.portHandle = PLCOpenComport(real.session, link);
  ASSERT_TRUE(real.session.state.link.portHandle);
  EXPECT_TRUE(GreetingTest(real.session));
  EXPECT_EQ(ReadDM(real.session, 21), 300);
  // Relay 3101 is bit 1 of the word that starts at 3100, so with only that relay set the word is 1
  // << 1 = 0x0002.
  EXPECT_EQ(ReadRelayWord(real.session), 0x0002);
  EXPECT_EQ(ReadT48(real.session), 250);
  ClosePort(real.session);
  EXPECT_EQ(sim.Stop(SIGTERM), 0);

  // One value below zero, one that is no number and one just above 10000. Wait sends no signal, so
  // the simulator must give up by itself.
  for (const char* latency : {"-1", "x", "10001"}) {
    SimProcess bad({"--pty", dir.File("bad"), "--latency", latency});
    EXPECT_EQ(bad.Wait(), 2) << latency;
  }
}

TEST(PlcLink, BadStateFileIsReportedByLineAndExits2) {
  TempDir dir;
  // The blank line counts too, which makes the relay line number 3. Its value 2 is what must be
  // refused.
  WriteFileBytes(dir.File("state"), "dm 21 300\n\nrelay 3100 2\n");
  SimProcess sim({"--pty", dir.File("plc"), "--state", dir.File("state")});
  const std::string message = sim.ReadLine(5000);
  EXPECT_NE(message.find("state:3:"), std::string::npos) << message;
  EXPECT_EQ(sim.Wait(), 2);
}

TEST(PlcLink, WrongUsageExits2) {
  // The latency test runs with --no-pacing, so what is wrong here is the absence of --pty.
  SimProcess sim({"--no-pacing"});
  EXPECT_EQ(sim.Wait(), 2);
}

}  // namespace
}  // namespace velunor::test
