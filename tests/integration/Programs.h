// tests/integration/Programs.h
//
// Runs the real programs for the real-time tests: a program with arguments, environment
// additions and standard input, its output and exit status collected with a time limit;
// and velunor-plc-sim on a pseudo-terminal, started and stopped around a test.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velunor::test {

struct ProgramResult {
  int exitStatus = -1;     // -1 when it was killed or timed out
  bool timedOut = false;
  std::string output;      // standard output and standard error, interleaved
};

// A signal sent to the program once its output holds `text`, `afterMs` later; to another
// process (a server the program talks to) when `targetPid` is set.
struct SignalOnOutput {
  std::string text;
  int signal = 0;
  int afterMs = 0;
  int targetPid = 0;
};

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const std::string& input, int timeoutSeconds,
                         const SignalOnOutput* signalOn = nullptr);

// velunor-plc-sim --pty LINK --state STATE --dump DUMP [extra...], ready when it has
// printed "ready LINK"; with --tcp PORT among the extras it listens on the loopback
// instead, and link() is the port's network name (rfc2217:// with --rfc2217, else
// socket://). Stop() ends it with SIGTERM (it writes its dump) and waits.
// `program` is another copy of the simulator to run (an installed one); empty: the build's.
class SimulatedPlc {
 public:
  SimulatedPlc(const std::string& folder, const std::string& stateText,
               const std::vector<std::string>& extraArguments = {},
               const std::string& program = {});
  ~SimulatedPlc();
  SimulatedPlc(const SimulatedPlc&) = delete;
  SimulatedPlc& operator=(const SimulatedPlc&) = delete;

  bool ready() const { return ready_; }
  const std::string& link() const { return link_; }
  const std::string& dumpPath() const { return dump_; }
  int pid() const { return pid_; }
  std::string DumpProgramPath() const { return dump_ + ".cod"; }
  int Stop();   // exit status

  // The dump's lines as "key rest" pairs, e.g. {"dm 109", "2345"}, {"writes", "1"}.
  std::map<std::string, std::string> Dump() const;

 private:
  std::string link_;
  std::string dump_;
  std::string output_;
  int pid_ = -1;
  bool ready_ = false;
};

}  // namespace velunor::test
