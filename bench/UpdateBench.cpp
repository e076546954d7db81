// A full default-mode update of a 19,994-byte program, for each line model: once in
// virtual time (the core on SimClock and SimLink against PlcPeer) and once in real time
// (velunor-updater-cli against velunor-plc-sim over a pseudo-terminal, both directions paced
// at 9600 baud). For each line model it prints the virtual and the real duration and their
// ratio, the read-back and the transfer phases of each (taken from the log files, whose
// lines carry the millisecond tick), the protocol's own minimum for those two phases (their
// fixed pauses, the wait a perfect PLC still leaves to time out, and the wire time of every
// byte both ways), and the updater's CPU time over its wall time.
//
//   velunor-bench-update [--virtual-only] [--line packet|bytewise|fifo|usb]...
//   velunor-bench-update --via rfc2217|socket [--via ...] [--delay MS] [--no-chardelay]
//
// With --via, the same real update (fifo line, paced) runs at once directly on a
// pseudo-terminal and through Debian's ser2net on loopback for each road named (a telnet
// RFC 2217 accepter, or a raw one), behind a relay that adds MS one-way (with ±10 ms jitter,
// seeded) when --delay is given. A row per road: its delay, time and ratio to the direct
// time of the same run, and its read-back and transfer phases. --no-chardelay runs ser2net
// with `chardelay: false` (it then sends the line's bytes on without waiting for more).

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "sim/LineModel.h"
#include "sim/PlcPeer.h"
#include "sim/SimClock.h"
#include "sim/SimLink.h"
#include "sim/SyntheticCod.h"
#include "app/Wizard.h"
#include "app/WizardDialogs.h"
#include "app/WizardPages.h"
#include "core/Session.h"
#include "core/SettingsStore.h"
#include "log/EventLog.h"
#include "plc/BlockProtocol.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixPlatform.h"
#ifdef VELUNOR_BENCH_NETWORK
#include "DelayRelay.h"
#include "Ser2netServer.h"
#endif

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

// The phases of one update, from its log file and the tick at which the update ended (on
// the same millisecond clock): the whole update (first line to the end), the read-back (its
// first message to the error and warning counts after it) and the transfer (its title to
// the end).
struct Phases {
  double update = 0;
  double readBack = 0;
  double transfer = 0;
  bool found = false;
};

Phases PhasesOfLog(const std::string& path, std::uint32_t endTick) {
  std::istringstream lines(ReadFile(path));
  std::string line;
  bool any = false;
  std::uint32_t first = 0, readBackBegin = 0, readBackEnd = 0, transferBegin = 0;
  bool inReadBack = false;
  while (std::getline(lines, line)) {
    // Event lines only: a level mark or blank, a blank, the tick (not a run's heading).
    if (line.size() < 3 || line[1] != ' ' || !std::isdigit(static_cast<unsigned char>(line[2]))) continue;
    const std::uint32_t tick = static_cast<std::uint32_t>(std::strtoul(line.c_str() + 2, nullptr, 10));
    if (!any) first = tick;
    any = true;
    if (line.find("- Step 1/2. Reading PLC program...") != std::string::npos) {
      readBackBegin = tick;
      inReadBack = true;
    } else if (inReadBack && line.find(" Errors, ") != std::string::npos) {
      readBackEnd = tick;
      inReadBack = false;
    } else if (line.find("- Update in progress...") != std::string::npos) {
      transferBegin = tick;
    }
  }
  Phases phases;
  phases.found = any && readBackEnd != 0 && transferBegin != 0;
  phases.update = (endTick - first) / 1000.0;
  phases.readBack = (readBackEnd - readBackBegin) / 1000.0;
  phases.transfer = (endTick - transferBegin) / 1000.0;
  return phases;
}

// The protocol's own minimum for one block exchange of `payload` bytes answered by `answer`
// bytes from a perfect PLC: every byte's time on the wire, both ways (the host and the PLC
// take turns, so the times add up). A line that lands a short answer packet whole adds the
// 50 ms tail wait its header read then runs into (eight in the read-back, six in the
// transfer); a line that lands it byte by byte does not, so that wait is no part of the
// minimum.
double ExchangeMinimumMs(int payload, int answer) {
  const int hostPackets = payload <= kPacketDataLimit ? 1 : (payload + kPacketDataLimit - 1) / kPacketDataLimit;
  const int answerPackets = (answer + kPacketDataLimit - 1) / kPacketDataLimit;
  const int hostBytes = 1 + payload + 5 * hostPackets + 1 + (answerPackets + 1);   // ENQ, packets, EOT, ACKs
  const int plcBytes = 1 + hostPackets + 2 + answer + 5 * answerPackets + 1;       // ACKs, ACK ENQ, packets, EOT
  return static_cast<double>(WireMicros(static_cast<std::size_t>(hostBytes + plcBytes))) / 1000.0;
}

// A text exchange: 3 bytes out, a 4-byte reply back.
double ControlMinimumMs() { return static_cast<double>(WireMicros(3 + 4)) / 1000.0; }

struct Minimum {
  double readBack = 0;
  double transfer = 0;
};

// The fixed pauses, unavoidable waits and wire times of the read-back (eight commands with
// their pauses and break) and of the transfer (six commands, their pauses, the breaks, the
// wait for a reply after the last start that never comes, the final CR and CQ exchanges).
Minimum ProtocolMinimum(int codSize) {
  const int shortAnswer = 2;   // the PLC's short answer: the command's first byte, 00
  const int programAnswer = codSize + 6;
  const int frame = codSize + 4;
  Minimum minimum;
  minimum.readBack = 100 + 250 + 100 + 6 * 1000;
  minimum.readBack += ExchangeMinimumMs(2, shortAnswer);
  for (int k = 0; k < 6; ++k) minimum.readBack += ExchangeMinimumMs(1, shortAnswer);
  minimum.readBack += ExchangeMinimumMs(2, programAnswer);

  minimum.transfer = 500 + 1000 + 500 + 250 + 1000;          // around the commands
  minimum.transfer += 100;                                   // no reply after the start
  minimum.transfer += 500 + 500 + 500 + 1000 + 500 + 500 + 150 + 500;   // breaks and pauses
  minimum.transfer += ExchangeMinimumMs(2, shortAnswer) + ExchangeMinimumMs(2, shortAnswer) +
                      ExchangeMinimumMs(1, shortAnswer) + ExchangeMinimumMs(frame, shortAnswer) +
                      ExchangeMinimumMs(2, shortAnswer) + ExchangeMinimumMs(1, shortAnswer);
  minimum.transfer += 5 * ControlMinimumMs();                // CR, CQ, CR, CR, CQ
  minimum.readBack /= 1000.0;
  minimum.transfer /= 1000.0;
  return minimum;
}

Phases VirtualUpdate(const Files& files, LineModel line) {
  SimClock clock(5000);
  PlcPeer peer(true, line);
  const std::string cod = ReadFile(files.instrumentCod);
  peer.LoadCod(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(cod.data()), cod.size()));
  peer.Start();
  MemorySettingsStore settings;
  SimOpener opener(clock, peer);
  Platform platform;
  platform.programPath = files.programPath;
  const std::string root = files.folder + "virtual-" + LineModelName(line) + "/";
  std::filesystem::create_directories(root);
  platform.rootFolder = root;
  platform.utcNow = [] { return UtcTime{2026, 12, 21, 9, 0}; };
  PosixFileStore fileStore;
  Session session(clock, settings, opener, fileStore, platform);
  WizardDialogs dialogs(session);
  session.AttachDialogs(dialogs);
  BenchDesktop desktop;
  session.AttachDesktop(desktop);
  session.state.options.logToFile = true;
  InitMainWindow(session);
  WizardNext(session);   // the preparation
  WizardNext(session);   // the transfer
  const std::uint32_t endTick = clock.TickCount();
  CloseLogFile(session);
  if (!session.state.record.updateSucceeded) {
    std::fprintf(stderr, "%s: the virtual update did not succeed\n", LineModelName(line));
  }
  return PhasesOfLog(root + "updater.log", endTick);
}

struct RealRun {
  Phases phases;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  int exitStatus = -1;
};

// Makes the port name the updater is given from the simulator's pseudo-terminal (starting
// whatever stands between them); empty when that failed. The pseudo-terminal itself when
// not given.
using PortMaker = std::function<std::string(const std::string& link)>;

RealRun RealUpdate(const Files& files, LineModel line, const std::string& tag = {},
                   const PortMaker& makePort = {}) {
  RealRun run;
  const std::string name = LineModelName(line);
  const std::string road = tag.empty() ? name : tag;
  const std::string link = files.folder + "plc-link-" + road;
  const std::string state = files.folder + "plc-" + road + ".state";
  const std::string root = files.folder + "real-" + road + "/";
  std::filesystem::create_directories(root);
  WriteFile(state, "program " + files.instrumentCod + "\nrunning 1\n");
  const std::string simOut = files.folder + "plc-sim-" + road + ".out";
  const pid_t sim = fork();
  if (sim == 0) {
    const int out = open(simOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    execl(VELUNOR_PLC_SIM_PATH, VELUNOR_PLC_SIM_PATH, "--pty", link.c_str(), "--state",
          state.c_str(), "--line", name.c_str(), nullptr);
    _exit(127);
  }
  for (int k = 0; k < 200 && ReadFile(simOut).find("ready") == std::string::npos; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string port = makePort ? makePort(link) : link;
  if (port.empty()) {
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    return run;
  }

  int input[2];
  if (pipe(input) != 0) return run;
  const auto started = std::chrono::steady_clock::now();
  const pid_t cli = fork();
  if (cli == 0) {
    dup2(input[0], STDIN_FILENO);
    close(input[1]);
    const int out = open((root + "cli.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    setenv("VELUNOR_ROOT", root.c_str(), 1);
    setenv("VELUNOR_SETTINGS", (root + "settings.conf").c_str(), 1);
    setenv("VELUNOR_PROGRAM_PATH", files.programPath.c_str(), 1);
    setenv("VELUNOR_EXTRA_PORTS", link.c_str(), 1);
    execl(VELUNOR_UPDATER_CLI_PATH, VELUNOR_UPDATER_CLI_PATH, "--port", port.c_str(), "--log",
          nullptr);
    _exit(127);
  }
  close(input[0]);
  // "n" to a warnings question, should a late byte raise one; then "t" to transfer.
  if (write(input[1], "n\nt\n", 4) != 4) std::fprintf(stderr, "could not answer the wizard\n");
  close(input[1]);
  int status = 0;
  rusage usage{};
  wait4(cli, &status, 0, &usage);
  const std::uint32_t endTick = PosixClock().TickCount();   // the log's clock
  run.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
  run.phases = PhasesOfLog(root + "updater.log", endTick);
  return run;
}


#ifdef VELUNOR_BENCH_NETWORK
// The direct road and each network road at once, each with a simulator of its own on the
// fifo line; rows of road, delay, time and ratio to the direct time.
int NetworkRoads(const Files& files, const std::vector<test::Ser2netAccepter>& roads, int delayMs,
                 bool charDelay) {
  if (test::Ser2netServer::ProgramPath().empty()) {
    std::fprintf(stderr, "ser2net is not installed (scripts/setup installs it)\n");
    return 1;
  }
  struct Road {
    std::string name;
    RealRun run;
    std::unique_ptr<test::Ser2netServer> server;
    std::unique_ptr<test::DelayRelay> relay;
  };
  std::vector<Road> results(roads.size() + 1);
  results[0].name = "direct";
  std::vector<std::thread> threads;
  threads.emplace_back([&] { results[0].run = RealUpdate(files, LineModel::Fifo, "direct"); });
  for (std::size_t k = 0; k < roads.size(); ++k) {
    Road& road = results[k + 1];
    const test::Ser2netAccepter accepter = roads[k];
    road.name = accepter == test::Ser2netAccepter::Rfc2217 ? "rfc2217" : "socket";
    threads.emplace_back([&files, &road, accepter, delayMs, charDelay] {
      const std::string folder = files.folder + "ser2net-" + road.name + "/";
      std::filesystem::create_directories(folder);
      road.run = RealUpdate(files, LineModel::Fifo, road.name, [&](const std::string& link) {
        road.server = std::make_unique<test::Ser2netServer>(folder, link, accepter, charDelay);
        if (!road.server->ready()) return std::string();
        if (delayMs <= 0) return road.server->Url();
        road.relay = std::make_unique<test::DelayRelay>(test::RelaySettings{
            road.server->port(), delayMs, std::min(10, delayMs), 2026});
        return road.relay->listening() ? test::LoopbackUrl(accepter, road.relay->port()) : std::string();
      });
      road.relay.reset();
      road.server.reset();
    });
  }
  for (auto& thread : threads) thread.join();

  std::printf("A default update of a %d-byte program (fifo line, paced), direct and through "
              "ser2net on loopback (chardelay %s); seconds.\n", kCodSize, charDelay ? "on" : "off");
  std::printf("%-8s %9s %9s %7s | %9s %9s %6s\n", "road", "delay ms", "time", "ratio",
              "read-back", "transfer", "exit");
  const double direct = results[0].run.phases.update;
  for (std::size_t k = 0; k < results.size(); ++k) {
    const RealRun& run = results[k].run;
    std::printf("%-8s %9d %9.3f %7.4f | %9.3f %9.3f %6d\n", results[k].name.c_str(),
                k == 0 ? 0 : delayMs, run.phases.update,
                direct > 0 ? run.phases.update / direct : 0.0, run.phases.readBack,
                run.phases.transfer, run.exitStatus);
  }
  std::printf("Goals: through ser2net at most 1.03 x direct; with 50 ms one-way delay every road "
              "completes (exit 0).\n");
  bool allDone = true;
  for (const auto& road : results) allDone = allDone && road.run.exitStatus == 0;
  return allDone ? 0 : 1;
}
#endif

}  // namespace
}  // namespace velunor

int main(int argc, char** argv) {
  using namespace velunor;
  bool virtualOnly = false;
  std::vector<LineModel> lines;
#ifdef VELUNOR_BENCH_NETWORK
  std::vector<test::Ser2netAccepter> roads;
  int delayMs = 0;
  bool charDelay = true;
#endif
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    const std::string value = k + 1 < argc ? argv[k + 1] : "";
    LineModel line{};
    if (arg == "--virtual-only") {
      virtualOnly = true;
    } else if (arg == "--line" && k + 1 < argc && ParseLineModel(argv[k + 1], line)) {
      lines.push_back(line);
      ++k;
#ifdef VELUNOR_BENCH_NETWORK
    } else if (arg == "--via" && (value == "rfc2217" || value == "socket")) {
      roads.push_back(value == "rfc2217" ? test::Ser2netAccepter::Rfc2217 : test::Ser2netAccepter::Raw);
      ++k;
    } else if (arg == "--delay" && !value.empty() &&
               value.find_first_not_of("0123456789") == std::string::npos && value.size() < 6) {
      delayMs = std::atoi(value.c_str());
      ++k;
    } else if (arg == "--no-chardelay") {
      charDelay = false;
#endif
    } else {
      std::fprintf(stderr, "usage: velunor-bench-update [--virtual-only] "
                           "[--line packet|bytewise|fifo|usb]...\n"
                           "       velunor-bench-update --via rfc2217|socket [--via ...] [--delay MS] "
                           "[--no-chardelay]\n");
      return 2;
    }
  }
  if (lines.empty()) lines.assign(std::begin(kAllLineModels), std::end(kAllLineModels));

  char pattern[] = "/tmp/velunor-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = std::string(pattern) + "/";
  const Files files = MakeFiles(folder);
#ifdef VELUNOR_BENCH_NETWORK
  if (!roads.empty()) {
    const int status = NetworkRoads(files, roads, delayMs, charDelay);
    std::filesystem::remove_all(folder);
    return status;
  }
#endif
  const Minimum minimum = ProtocolMinimum(kCodSize);

  std::printf("A default update of a %d-byte program; seconds. Protocol minimum: read-back "
              "%.3f, transfer %.3f\n",
              kCodSize, minimum.readBack, minimum.transfer);
  std::printf("%-9s %9s %9s %7s | %9s %9s | %9s %9s | %6s %6s\n", "line", "virtual", "real",
              "ratio", "read-back", "(real)", "transfer", "(real)", "CPU %", "exit");
  for (LineModel line : lines) {
    const Phases virt = VirtualUpdate(files, line);
    if (virtualOnly) {
      std::printf("%-9s %9.3f %9s %7s | %9.3f %9s | %9.3f %9s |\n", LineModelName(line),
                  virt.update, "-", "-", virt.readBack, "-", virt.transfer, "-");
      std::fflush(stdout);
      continue;
    }
    const RealRun real = RealUpdate(files, line);
    std::printf("%-9s %9.3f %9.3f %7.4f | %9.3f %9.3f | %9.3f %9.3f | %6.2f %6d\n",
                LineModelName(line), virt.update, real.phases.update,
                real.phases.update / virt.update, virt.readBack, real.phases.readBack,
                virt.transfer, real.phases.transfer, 100.0 * real.cpuSeconds / real.wallSeconds,
                real.exitStatus);
    std::fflush(stdout);
  }
  std::printf("Goals: ratio 1.00 to 1.02, CPU below 2 %%, packet no slower than 71.1 s.\n");
  std::filesystem::remove_all(folder);
  return 0;
}
