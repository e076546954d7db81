// A full default-mode update of a 19,994-byte program, once in virtual time (the core on
// SimClock and SimLink against PlcPeer) and once in real time (velunor-updater-cli against
// velunor-plc-sim over a pseudo-terminal, 9600-baud pacing). Prints the virtual duration
// (what the protocol itself costs), the real duration, their ratio, and the updater's CPU
// time over its wall time.
//
//   velunor-bench-update [--virtual-only]

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "PlcPeer.h"
#include "SimClock.h"
#include "SimLink.h"
#include "SyntheticCod.h"
#include "app/Wizard.h"
#include "app/WizardDialogs.h"
#include "app/WizardPages.h"
#include "core/Session.h"
#include "core/SettingsStore.h"
#include "platform/PosixPlatform.h"

namespace velunor {
namespace {

constexpr int kCodSize = 19994;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The operator of the benchmark: OK to every box, Cancel to anything else.
class BenchDesktop final : public Desktop {
 public:
  int MessageBox(const MessageBoxRequest& request) override {
    std::fprintf(stderr, "box: %s\n", request.text.c_str());
    return request.buttons == MbButtons::Ok ? kIdOk : kIdCancel;
  }
  int RunModalDialog(DialogModel& dialog) override {
    dialog.Init();
    dialog.Command(2);
    if (!dialog.Ended()) dialog.Close();
    return dialog.Result();
  }
  OpenFileResult OpenFile(const OpenFileRequest&) override { return {}; }
  void SetElementText(int, std::string_view) override {}
  void ShowElement(int, bool) override {}
  void EnableElement(int, bool) override {}
  void SetProgressRange(int, int) override {}
  void SetProgressPosition(int) override {}
  void ClearPortList() override { ports_.clear(); }
  int AddPortListItem(std::string_view item) override {
    ports_.emplace_back(item);
    return static_cast<int>(ports_.size()) - 1;
  }
  void SelectPortListItem(int index) override {
    if (index >= 0 && index < static_cast<int>(ports_.size())) text_ = ports_[index];
  }
  void SetPortBoxText(std::string_view text) override { text_ = std::string(text); }
  std::string PortBoxText() override { return text_; }
  std::vector<std::string> PortListItems() override { return ports_; }
  void SetWindowTitle(std::string_view) override {}
  void ShowMainWindow(bool) override {}
  void RepaintMainWindow() override {}
  CursorKind SetCursor(CursorKind) override { return CursorKind::Normal; }
  void OpenDocument(const std::string&) override {}

 private:
  std::vector<std::string> ports_;
  std::string text_;
};

class SimOpener final : public PortOpener {
 public:
  SimOpener(SimClock& clock, PlcPeer& peer) : clock_(clock), peer_(peer) {}
  std::unique_ptr<SerialPort> Open(const std::string&, std::string&) override {
    return std::make_unique<SimLink>(clock_, peer_);
  }
  std::vector<std::string> CandidatePorts() override { return {"sim"}; }

 private:
  SimClock& clock_;
  PlcPeer& peer_;
};

struct Files {
  std::string folder;
  std::string instrumentCod;
  std::string programPath;
};

Files MakeFiles(const std::string& folder) {
  std::filesystem::create_directories(folder + "program");
  std::filesystem::create_directories(folder + "root");
  SyntheticCod instrument;
  instrument.size = kCodSize;
  instrument.serial = 2345;
  instrument.fillerSeed = 3;
  SyntheticCod update;
  update.size = kCodSize;
  update.serial = 5555;
  update.fillerSeed = 4;
  Files files{folder, folder + "instrument.cod", folder + "program/velunor-updater"};
  WriteFile(files.instrumentCod, instrument.BuildString());
  WriteFile(files.programPath + ".cod", update.BuildString());
  WriteFile(files.programPath, "");
  return files;
}

double VirtualUpdateSeconds(const Files& files) {
  SimClock clock(5000);
  PlcPeer peer;
  const std::string cod = ReadFile(files.instrumentCod);
  peer.LoadCod(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(cod.data()), cod.size()));
  peer.Start();
  MemorySettingsStore settings;
  SimOpener opener(clock, peer);
  Platform platform;
  platform.programPath = files.programPath;
  platform.rootFolder = files.folder + "root/";
  platform.utcNow = [] { return UtcTime{2026, 12, 21, 9, 0}; };
  PosixFileStore fileStore;
  Session session(clock, settings, opener, fileStore, platform);
  WizardDialogs dialogs(session);
  session.AttachDialogs(dialogs);
  BenchDesktop desktop;
  session.AttachDesktop(desktop);
  InitMainWindow(session);
  WizardNext(session);   // the preparation
  WizardNext(session);   // the transfer
  if (!session.state.updateSucceeded) std::fprintf(stderr, "virtual update did not succeed\n");
  return static_cast<double>(clock.NowMs()) / 1000.0;
}

struct RealRun {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  int exitStatus = -1;
};

RealRun RealUpdate(const Files& files) {
  RealRun run;
  const std::string link = files.folder + "plc-link";
  const std::string state = files.folder + "plc.state";
  WriteFile(state, "program " + files.instrumentCod + "\nrunning 1\n");
  const std::string simOut = files.folder + "plc-sim.out";
  const pid_t sim = fork();
  if (sim == 0) {
    const int out = open(simOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    execl(VELUNOR_PLC_SIM_PATH, VELUNOR_PLC_SIM_PATH, "--pty", link.c_str(), "--state",
          state.c_str(), nullptr);
    _exit(127);
  }
  for (int k = 0; k < 200 && ReadFile(simOut).find("ready") == std::string::npos; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  int input[2];
  if (pipe(input) != 0) return run;
  const auto started = std::chrono::steady_clock::now();
  const pid_t cli = fork();
  if (cli == 0) {
    dup2(input[0], STDIN_FILENO);
    close(input[1]);
    const int out = open((files.folder + "cli.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    setenv("VELUNOR_ROOT", (files.folder + "root/").c_str(), 1);
    setenv("VELUNOR_SETTINGS", (files.folder + "settings.conf").c_str(), 1);
    setenv("VELUNOR_PROGRAM_PATH", files.programPath.c_str(), 1);
    setenv("VELUNOR_EXTRA_PORTS", link.c_str(), 1);
    execl(VELUNOR_UPDATER_CLI_PATH, VELUNOR_UPDATER_CLI_PATH, "--port", link.c_str(), nullptr);
    _exit(127);
  }
  close(input[0]);
  if (write(input[1], "t\n", 2) != 2) std::fprintf(stderr, "could not answer the wizard\n");
  close(input[1]);
  int status = 0;
  rusage usage{};
  wait4(cli, &status, 0, &usage);
  run.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
  return run;
}

}  // namespace
}  // namespace velunor

int main(int argc, char** argv) {
  const bool virtualOnly = argc > 1 && std::string(argv[1]) == "--virtual-only";
  char pattern[] = "/tmp/velunor-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = std::string(pattern) + "/";
  const velunor::Files files = velunor::MakeFiles(folder);

  const double virtualSeconds = velunor::VirtualUpdateSeconds(files);
  std::printf("virtual duration: %.3f s (a %d-byte program, default mode)\n", virtualSeconds,
              velunor::kCodSize);
  if (!virtualOnly) {
    const velunor::RealRun real = velunor::RealUpdate(files);
    std::printf("real duration:    %.3f s (exit status %d)\n", real.wallSeconds, real.exitStatus);
    std::printf("ratio real/virtual: %.4f (goal: at most 1.02)\n", real.wallSeconds / virtualSeconds);
    std::printf("updater CPU: %.3f s, %.2f %% of its wall time (goal: below 2 %%)\n",
                real.cpuSeconds, 100.0 * real.cpuSeconds / real.wallSeconds);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
