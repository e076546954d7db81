#include "Programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "TempDir.h"

namespace velunor::test {

namespace {

using Clock = std::chrono::steady_clock;

// The pointers borrow from path and arguments, which must outlive the result. The null pointer
// marks the end for execv.
std::vector<char*> ArgumentVector(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const std::string& input, int timeoutSeconds,
                         const SignalOnOutput* signalOn) {
  ProgramResult result;
  bool signalled = false;
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return result;
  auto argv = ArgumentVector(path, arguments);
  const pid_t child = fork();
  if (child == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    dup2(fromChild[1], STDERR_FILENO);
    close(toChild[1]);
    close(fromChild[0]);
    // The programs speak English unless a test names another language.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C", 1);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  // The whole input goes at once, as a script would pipe it; then end of input.
  signal(SIGPIPE, SIG_IGN);
  std::size_t sent = 0;
  fcntl(toChild[1], F_SETFL, O_NONBLOCK);
  const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  bool inputOpen = true;
  for (;;) {
    if (inputOpen && sent < input.size()) {
      const ssize_t wrote = write(toChild[1], input.data() + sent, input.size() - sent);
      if (wrote > 0) sent += static_cast<std::size_t>(wrote);
      if (wrote < 0 && errno != EAGAIN) sent = input.size();
    }
    if (inputOpen && sent >= input.size()) {
      close(toChild[1]);
      inputOpen = false;
    }
    pollfd readable{fromChild[0], POLLIN, 0};
    poll(&readable, 1, 50);
    char chunk[4096];
    const ssize_t got = (readable.revents & (POLLIN | POLLHUP)) ? read(fromChild[0], chunk, sizeof chunk) : -1;
    if (got > 0) result.output.append(chunk, static_cast<std::size_t>(got));
    if (got == 0) break;
    if (signalOn != nullptr && !signalled && result.output.find(signalOn->text) != std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(signalOn->afterMs));
      kill(signalOn->targetPid > 0 ? signalOn->targetPid : child, signalOn->signal);
      signalled = true;
    }
    if (Clock::now() > deadline) {
      result.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
  }
  if (inputOpen) close(toChild[1]);
  close(fromChild[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

SimulatedPlc::SimulatedPlc(const std::string& folder, const std::string& stateText,
                           const std::vector<std::string>& extraArguments,
                           const std::string& simProgram) {
  link_ = folder + "plc-link";
  dump_ = folder + "plc-dump.state";
  const std::string statePath = folder + "plc.state";
  WriteFileBytes(statePath, stateText);
  // With --tcp among the extras it listens on the loopback instead of a pseudo-terminal.
  const bool tcp = std::find(extraArguments.begin(), extraArguments.end(), "--tcp") != extraArguments.end();
  const bool rfc2217 =
      std::find(extraArguments.begin(), extraArguments.end(), "--rfc2217") != extraArguments.end();
  std::vector<std::string> arguments = {"--state", statePath, "--dump", dump_,
                                        "--trace", folder + "plc-trace.log"};
  if (!tcp) arguments.insert(arguments.begin(), {"--pty", link_});
  arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
  const std::string readyText = tcp ? std::string("ready tcp://") : "ready " + link_;
  const std::string outputPath = folder + "plc-sim.out";
#ifdef VELUNOR_PLC_SIM_PATH
  const std::string builtProgram = VELUNOR_PLC_SIM_PATH;
#else
  const std::string builtProgram = "velunor-plc-sim";
#endif
  const std::string program = simProgram.empty() ? builtProgram : simProgram;
  auto argv = ArgumentVector(program, arguments);
  pid_ = fork();
  if (pid_ == 0) {
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    output_ = ReadFileBytes(outputPath);
    if (output_.find(readyText) != std::string::npos && output_.back() == '\n') break;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ready_ = output_.find(readyText) != std::string::npos;
  if (ready_ && tcp) {
    // "ready tcp://127.0.0.1:N": the port is named by the scheme the simulator speaks.
    const std::size_t at = output_.find(readyText) + readyText.size();
    const std::string address = output_.substr(at, output_.find('\n', at) - at);
    link_ = (rfc2217 ? "rfc2217://" : "socket://") + address;
  }
}

SimulatedPlc::~SimulatedPlc() { Stop(); }

// A second call returns -1 and does nothing, so a test may call it before the destructor does.
int SimulatedPlc::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, std::string> SimulatedPlc::Dump() const {
  std::map<std::string, std::string> items;
  std::istringstream lines(ReadFileBytes(dump_));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    std::string second;
    words >> first;
    // These items are told apart by number, so it joins the key: "dm 109 2345" gives "dm 109" with
    // "2345", while "writes 1" gives "writes" with "1".
    if (first == "dm" || first == "relay") {
      words >> second;
      first += " " + second;
    }
    std::string rest;
    std::getline(words >> std::ws, rest);
    items[first] = rest;
  }
  return items;
}

}  // namespace velunor::test
