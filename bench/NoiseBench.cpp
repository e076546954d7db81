// Default updates on a noisy line, in virtual time: a program of --size bytes (default the
// largest, 19,994, as the demo program is) over one of the same size, so the read-back and
// the write each carry about 22,000 bytes on the wire; 100 seeded updates per noise rate, the
// PLC's line flipping one random bit in a share of the bytes both ways. The host's port
// decodes the parity marks a driver with INPCK and PARMRK gives (or, with --no-marks, sees
// the damaged bytes as they are, as on a line without parity). For each rate it prints how
// many read-backs of the preparation came whole and sound, how many updates completed, the
// false successes (success reported while the PLC holds another program than the image, or
// a value read from the PLC differs from what it held: must be 0), the mean attempts of each
// phase (read-back, write) and the longest update in virtual seconds (none may hang).
//
//   velunor-bench-noise [--runs N] [--size BYTES] [--attempts N] [--each] [--no-marks]
//                       [--no-retry] [RATE]...
//
// --attempts is the updater's: the program writes a run makes at most (default 3). --each
// prints a line per update: seed, damaged bytes, success, boxes, attempts.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "sim/SyntheticCod.h"
#include "app/Wizard.h"
#include "app/WizardDialogs.h"
#include "app/WizardPages.h"
#include "core/Session.h"
#include "core/SettingsStore.h"
#include "platform/posix/PosixPlatform.h"

namespace velunor {
namespace {

constexpr int kLargestProgram = 19994;

struct Outcome {
  bool readBackWhole = false;
  bool unattended = false;
  bool falseSuccess = false;
  int writeAttempts = 0;
  int readBackAttempts = 0;
  double seconds = 0;
  int damagedBytes = 0;
  bool succeeded = false;
  std::string wrong;   // what a false success got wrong
};

// A value the preparation read that is not what the PLC held (-1, unreadable, is no
// false value: the file's value stays).
bool MisRead(std::int32_t read, std::int32_t held) { return read >= 0 && read != held; }

Outcome NoisyUpdate(const std::string& folder, const LineNoise& noise, bool retry, int size,
                    int writeAttempts) {
  SyntheticCod old;
  old.size = size;
  old.serial = 2345;
  old.fillerSeed = 3;
  old.relay3100 = 0x00A5;
  SyntheticCod fresh;
  fresh.size = size;
  fresh.serial = 5555;
  fresh.fillerSeed = 4;
  const std::string programPath = folder + "program/velunor-updater";
  std::filesystem::create_directories(folder + "program");
  std::filesystem::create_directories(folder + "root");
  std::ofstream(programPath + ".cod", std::ios::binary | std::ios::trunc) << fresh.BuildString();
  std::ofstream(programPath, std::ios::binary | std::ios::trunc) << "";

  SimClock clock(5000);
  PlcPeer peer(true, LineModel::Fifo);
  const std::vector<std::uint8_t> oldCod = old.Build();
  peer.LoadCod(oldCod);
  peer.Start();
  peer.SetNoise(noise);
  const std::map<int, std::uint16_t> heldDm = peer.dm;
  std::uint16_t heldRelays = 0;
  for (int k = 0; k < 16; ++k) heldRelays |= static_cast<std::uint16_t>(peer.Relay(3100 + k) << k);
  const std::uint16_t heldT48 = peer.t48Preset;

  MemorySettingsStore settings;
  SimOpener opener(clock, peer);
  Platform platform;
  platform.programPath = programPath;
  platform.rootFolder = folder + "root/";
  platform.utcNow = [] { return UtcTime{2026, 12, 21, 9, 0}; };
  PosixFileStore files;
  Session session(clock, settings, opener, files, platform);
  WizardDialogs dialogs(session);
  session.AttachDialogs(dialogs);
  BenchDesktop desktop;
  desktop.showBoxes = false;
  session.AttachDesktop(desktop);
  session.state.options.repeatExchanges = retry;
  session.state.options.writeAttempts = writeAttempts;
  const std::uint64_t began = clock.NowMs();
  InitMainWindow(session);
  WizardNext(session);   // the preparation
  const bool readBackWhole = session.state.link.readBackWhole;
  if (session.state.wizard.wizardState == WizardState::Ready) WizardNext(session);   // the transfer
  const SessionState& state = session.state;

  Outcome outcome;
  outcome.readBackWhole = readBackWhole;
  outcome.seconds = static_cast<double>(clock.NowMs() - began) / 1000.0;
  outcome.writeAttempts = state.record.writeAttempts;
  outcome.readBackAttempts = state.record.readBackAttempts;
  outcome.damagedBytes = peer.damagedBytes;
  outcome.succeeded = state.record.updateSucceeded;
  if (!state.record.updateSucceeded) return outcome;
  outcome.unattended = desktop.boxes == 0;
  const std::size_t count = static_cast<std::size_t>(state.image.codByteCount - 1);
  const std::vector<std::uint8_t> sent(state.image.ProgramImage.begin() + 4,
                                       state.image.ProgramImage.begin() + 4 +
                                           static_cast<std::ptrdiff_t>(count));
  auto note = [&](bool misread, const std::string& what) {
    if (misread) outcome.wrong += (outcome.wrong.empty() ? "" : ", ") + what;
  };
  note(peer.program != sent, "program");
  for (const DmValue& entry : state.readings.carriedDms) {
    const auto held = heldDm.find(entry.dm);
    note(MisRead(entry.value, held == heldDm.end() ? 0 : held->second), "DM" + std::to_string(entry.dm));
  }
  const auto held100 = heldDm.find(100);
  note(MisRead(state.readings.plcWord3000, held100 == heldDm.end() ? 0 : held100->second), "DM100");
  note(MisRead(state.readings.plcWord3100, heldRelays), "relays 3100-3115");
  note(MisRead(state.readings.t48Preset, heldT48), "T48");
  note(MisRead(state.readings.serialNumber, 2345), "serial number");
  outcome.falseSuccess = !outcome.wrong.empty();
  return outcome;
}

}  // namespace
}  // namespace velunor

int main(int argc, char** argv) {
  using namespace velunor;
  int runs = 100;
  int size = kLargestProgram;
  int attempts = 3;
  bool marks = true;
  bool retry = true;
  bool each = false;
  std::vector<double> rates;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--runs" && k + 1 < argc) {
      runs = std::atoi(argv[++k]);
    } else if (arg == "--size" && k + 1 < argc) {
      size = std::atoi(argv[++k]);
    } else if (arg == "--attempts" && k + 1 < argc) {
      attempts = std::atoi(argv[++k]);
    } else if (arg == "--each") {
      each = true;
    } else if (arg == "--no-marks") {
      marks = false;
    } else if (arg == "--no-retry") {
      retry = false;
    } else {
      LineNoise parsed;
      if (!ParseLineNoise(arg, parsed)) {
        std::fprintf(stderr, "usage: velunor-bench-noise [--runs N] [--size BYTES] [--attempts N] "
                             "[--each] [--no-marks] [--no-retry] [RATE]...\n");
        return 2;
      }
      rates.push_back(parsed.rate);
    }
  }
  if (rates.empty()) rates = {3e-5, 1e-4, 3e-4};
  if (size < 16 || size > kLargestProgram || attempts < 1 || runs < 1) {
    std::fprintf(stderr, "velunor-bench-noise: --size from 16 to %d, --attempts and --runs from 1\n",
                 kLargestProgram);
    return 2;
  }

  char pattern[] = "/tmp/velunor-bench-noise-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = std::string(pattern) + "/";

  std::printf("%d default updates per rate, %d-byte program over one of the same size, fifo "
              "line, %s, %s, at most %d writes\n",
              runs, size, marks ? "parity marks decoded" : "no parity checks",
              retry ? "repeats on" : "--no-retry", retry ? attempts : 1);
  std::printf("%-8s %10s %9s %14s %10s %10s %10s %10s\n", "rate", "read-backs", "updates",
              "false success", "read-back", "write", "unattended", "longest s");
  std::printf("%-8s %10s %9s %14s %10s %10s %10s %10s\n", "", "whole", "complete", "",
              "attempts", "attempts", "", "");
  for (double rate : rates) {
    int whole = 0, complete = 0, unattended = 0, falseSuccess = 0, writes = 0, readBacks = 0;
    int wrote = 0;
    double longest = 0;
    for (int seed = 1; seed <= runs; ++seed) {
      LineNoise noise;
      noise.rate = rate;
      noise.seed = static_cast<std::uint64_t>(seed);
      noise.parityMarks = marks;
      const Outcome o = NoisyUpdate(folder + "run/", noise, retry, size, attempts);
      std::filesystem::remove_all(folder + "run/");
      if (each) {
        std::printf("  seed %3d: %2d damaged, %s%s, write %d, read-back %d (%s), %.1f s%s%s\n",
                    seed, o.damagedBytes, o.succeeded ? "success" : "failed",
                    o.succeeded && !o.unattended ? " after a box" : "", o.writeAttempts,
                    o.readBackAttempts, o.readBackWhole ? "whole" : "not whole", o.seconds,
                    o.falseSuccess ? ", FALSE: " : "", o.wrong.c_str());
      }
      whole += o.readBackWhole ? 1 : 0;
      complete += o.succeeded ? 1 : 0;
      unattended += o.unattended ? 1 : 0;
      falseSuccess += o.falseSuccess ? 1 : 0;
      // The write's attempts are those of the runs that reached it.
      if (o.writeAttempts > 0) {
        writes += o.writeAttempts;
        ++wrote;
      }
      readBacks += o.readBackAttempts;
      if (o.seconds > longest) longest = o.seconds;
    }
    std::printf("%-8g %6d/%-3d %5d/%-3d %14d %10.2f %10.2f %6d/%-3d %10.1f\n", rate, whole, runs,
                complete, runs, falseSuccess, static_cast<double>(readBacks) / runs,
                wrote > 0 ? static_cast<double>(writes) / wrote : 0.0, unattended, runs, longest);
    std::fflush(stdout);
  }
  std::printf("Goals: at 1e-4 at least 99 of 100 read-backs whole; no false success at any rate.\n");
  std::filesystem::remove_all(folder);
  return 0;
}
