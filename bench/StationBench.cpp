// velunor-bench-station N: N simulated instruments at once in real time, each
// velunor-plc-sim on its own pseudo-terminal (fifo line, paced), updated by one
// velunor-updater-cli --station. A station of one unit runs first, in the same run, as the
// reference: each unit's time of the N-unit station is printed with its ratio to it, and
// the updater's CPU time (user + system, from wait4) against its wall time.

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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/SyntheticCod.h"

namespace {

constexpr int kCodSize = 6000;   // a paced unit takes about half a minute

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Plc {
  pid_t pid = -1;
  std::string link;
};

Plc StartPlc(const std::string& folder, int k) {
  velunor::SyntheticCod own;
  own.size = kCodSize;
  own.fillerSeed = static_cast<std::uint8_t>(k % 7);
  own.serial = static_cast<std::uint16_t>(3000 + k);
  const std::string cod = folder + "instrument" + std::to_string(k) + ".cod";
  WriteFile(cod, own.BuildString());
  const std::string state = folder + "plc" + std::to_string(k) + ".state";
  WriteFile(state, "program " + cod + "\nrunning 1\n");
  Plc plc;
  plc.link = folder + "plc-link-" + std::to_string(k);
  const std::string out = folder + "plc" + std::to_string(k) + ".out";
  plc.pid = fork();
  if (plc.pid == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    execl(VELUNOR_PLC_SIM_PATH, VELUNOR_PLC_SIM_PATH, "--pty", plc.link.c_str(), "--state",
          state.c_str(), "--line", "fifo", nullptr);
    _exit(127);
  }
  for (int tries = 0; tries < 250 && ReadFile(out).find("ready") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return plc;
}

struct StationRun {
  std::vector<std::pair<std::string, double>> units;   // port, seconds (from the summary)
  std::vector<bool> succeeded;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  int exitStatus = -1;
};

// `tag` keeps each station's root folder and simulators apart from the other's.
StationRun RunStation(const std::string& folder, const std::string& program, int units, int tag) {
  const std::string root = folder + "root-" + std::to_string(tag) + "/";
  std::filesystem::create_directories(root);
  std::vector<Plc> plcs;
  for (int k = 0; k < units; ++k) plcs.push_back(StartPlc(folder, tag * 100 + k));
  std::vector<std::string> arguments = {VELUNOR_UPDATER_CLI_PATH, "--station"};
  for (const Plc& plc : plcs) arguments.insert(arguments.end(), {"--port", plc.link});
  StationRun run;
  const auto started = std::chrono::steady_clock::now();
  const pid_t cli = fork();
  if (cli == 0) {
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    const int out = open((root + "cli.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    setenv("VELUNOR_ROOT", root.c_str(), 1);
    setenv("VELUNOR_SETTINGS", (root + "settings.conf").c_str(), 1);
    setenv("VELUNOR_PROGRAM_PATH", program.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(cli, &status, 0, &usage);
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (const Plc& plc : plcs) {
    kill(plc.pid, SIGTERM);
    waitpid(plc.pid, nullptr, 0);
  }
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("station-", 0) != 0 || entry.path().extension() != ".csv") continue;
    std::istringstream csv(ReadFile(entry.path().string()));
    std::string line;
    std::getline(csv, line);   // the header
    while (std::getline(csv, line)) {
      std::vector<std::string> fields;
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
      if (fields.size() < 5) continue;
      run.units.emplace_back(fields[0], std::atof(fields[4].c_str()) / 1000.0);
      run.succeeded.push_back(fields[3] == "yes");
    }
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int units = argc == 2 ? std::atoi(argv[1]) : 0;
  if (units < 1 || units > 64) {
    std::fprintf(stderr, "usage: velunor-bench-station N   (1 to 64 simulated instruments)\n");
    return 2;
  }
  char pattern[] = "/tmp/velunor-bench-station-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = std::string(pattern) + "/";
  const std::string programFolder = folder + "program/";
  std::filesystem::create_directories(programFolder + "KVR100");
  velunor::SyntheticCod update;
  update.size = kCodSize;
  update.fillerSeed = 9;
  update.serial = 5555;
  WriteFile(programFolder + "velunor-updater.cod", update.BuildString());
  WriteFile(programFolder + "KVR100/KVR_FFFF.COD", update.BuildString());
  const std::string program = programFolder + "velunor-updater";

  const StationRun single = RunStation(folder, program, 1, 1);
  if (single.units.size() != 1 || !single.succeeded[0]) {
    std::fprintf(stderr, "the single unit did not succeed (exit %d); see %s\n", single.exitStatus,
                 folder.c_str());
    return 1;
  }
  const double reference = single.units[0].second;
  const StationRun station = RunStation(folder, program, units, 2);
  std::printf("A default update of a %d-byte program, fifo line, paced. Single unit: %.3f s\n",
              kCodSize, reference);
  std::printf("%-4s %10s %7s %s\n", "unit", "seconds", "ratio", "result");
  double worst = 0;
  for (std::size_t k = 0; k < station.units.size(); ++k) {
    const double ratio = station.units[k].second / reference;
    worst = std::max(worst, ratio);
    std::printf("%-4zu %10.3f %7.4f %s\n", k + 1, station.units[k].second, ratio,
                station.succeeded[k] ? "ok" : "FAILED");
  }
  const double cpuShare = station.wallSeconds > 0 ? 100.0 * station.cpuSeconds / station.wallSeconds : 0;
  std::printf("N=%d: worst ratio %.4f; updater CPU %.3f s in %.3f s wall = %.2f %% of one core "
              "(single unit: %.3f s CPU)\n",
              units, worst, station.cpuSeconds, station.wallSeconds, cpuShare, single.cpuSeconds);
  std::filesystem::remove_all(folder);
  return station.exitStatus == 0 ? 0 : 1;
}
