// sim/tool/SimOptions.cpp
#include "sim/tool/SimOptions.h"

#include <cstdio>

#include "core/Catalog.h"
#include "core/TypedText.h"
#include "core/Version.h"
#include "platform/NativePlatform.h"

namespace velunor {

namespace {

const char* const kUsage =
    "Usage: velunor-plc-sim --pty LINK [OPTION]...\n"
    "  or:  velunor-plc-sim --device PATH [OPTION]...\n"
    "  or:  velunor-plc-sim --tcp PORT [--rfc2217] [OPTION]...\n"
    "\n"
    "A simulated instrument PLC: it answers the updater's text commands and block\n"
    "protocol as the instrument does, with the line's timing.\n"
    "\n"
    "Options:\n"
    "  --pty LINK     make a pseudo-terminal, link LINK to it, print \"ready LINK\"\n"
    "  --device PATH  use an existing serial device (9600 8E1, raw)\n"
    "  --tcp PORT     listen on 127.0.0.1:PORT (0: any free port), one connection at a\n"
    "                 time, and print \"ready tcp://127.0.0.1:N\"\n"
    "  --rfc2217      with --tcp: speak the RFC 2217 server side (telnet COM port\n"
    "                 control) instead of raw bytes\n"
    "  --state FILE   start from a state file (program, dm, relay, t48, running lines)\n"
    "  --dump FILE    write the state (program as FILE.cod) after every program write\n"
    "                 and start, and on SIGTERM or SIGINT\n"
    "  --no-pacing    take and send bytes at once, without their time on the wire\n"
    "  --line MODE    how the PLC's bytes reach the host (default fifo), each byte\n"
    "                 first spending its time on the wire (9600 baud, 11 bits):\n"
    "                   packet    a whole reply or packet at once\n"
    "                   bytewise  each byte at its own time (a UART without FIFO)\n"
    "                   fifo      a 16550 UART: 14 bytes at its trigger level, fewer\n"
    "                             4 character times after the last one came\n"
    "                   usb       a USB adapter: chunks every 16 ms, or at 62 bytes\n"
    "  --fault F      silent, refuse-program, no-restart, bad-checksum, drop-ack=K,\n"
    "                 split=N, dm-error=N, damage-sent=N (the N-th byte it sends goes\n"
    "                 out with a bit flipped), alter-program=OFFSET (a program write\n"
    "                 is answered 30 00 but stored with the byte at that COD file\n"
    "                 offset inverted; 1 is the program's first byte) (repeatable)\n"
    "  --trace FILE   one line per byte: milliseconds since start, rx (from the host)\n"
    "                 or tx (to the host), the byte in hex and as a character\n"
    "  --latency MS   send every reply, text and block alike, MS milliseconds late\n"
    "                 (0 to 10000; the scan time of a slower PLC)\n"
    "  --replay CAPTURE  answer with the PLC's side of a line capture at its timing, and\n"
    "                 report the first place where the host departs from it\n"
    "  --noise RATE[:SEED]  flip one random bit in each byte with the chance RATE, both\n"
    "                 ways, the same SEED giving the same noise (default seed 1)\n"
    "  --parity-marks with --pty: hand the host a damaged byte after FF 00 and a good\n"
    "                 FF doubled, as a driver with parity marking does\n"
    "  --lang en|de   the language of this help (else LC_ALL, LC_MESSAGES or LANG);\n"
    "                 what the simulator prints and traces stays English\n"
    "  -q, --quiet    print only errors (no \"ready LINK\")\n"
    "  -v, --verbose  every byte on standard error as --trace writes it (without --trace)\n"
    "  --version      print the version and end\n"
    "  -h, --help     print this text and end\n";

constexpr std::uint32_t kLatencyLimitMs = 10000;

// A latency: 0 to kLatencyLimitMs, decimal digits only.
bool ParseLatency(const std::string& text, std::uint32_t& ms) {
  if (text.empty() || text.size() > 5) return false;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > kLatencyLimitMs) return false;
  ms = value;
  return true;
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "velunor-plc-sim: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

int ParseSimOptions(int argc, char** argv, SimOptions& options) {
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    auto value = [&](std::string& into) {
      if (k + 1 >= argc) return false;
      into = argv[++k];
      return !into.empty();
    };
    if (arg == "--pty") {
      if (!value(options.ptyLink)) return UsageError("--pty needs a LINK");
    } else if (arg == "--device") {
      if (!value(options.device)) return UsageError("--device needs a PATH");
    } else if (arg == "--tcp") {
      std::string port;
      if (!value(port) || port.size() > 5 ||
          port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535) {
        return UsageError("--tcp needs a PORT, 0 to 65535");
      }
      options.tcpPort = std::stoi(port);
    } else if (arg == "--rfc2217") {
      options.rfc2217 = true;
    } else if (arg == "--state") {
      if (!value(options.stateFile)) return UsageError("--state needs a FILE");
    } else if (arg == "--dump") {
      if (!value(options.dumpFile)) return UsageError("--dump needs a FILE");
    } else if (arg == "--trace") {
      if (!value(options.traceFile)) return UsageError("--trace needs a FILE");
    } else if (arg == "--replay") {
      if (!value(options.replayFile)) return UsageError("--replay needs a CAPTURE");
    } else if (arg == "--no-pacing") {
      options.pacing = false;
    } else if (arg == "--line") {
      std::string mode;
      if (!value(mode) || !ParseLineModel(mode, options.line)) {
        return UsageError("--line needs packet, bytewise, fifo or usb");
      }
    } else if (arg == "--fault") {
      std::string faultText, error;
      if (!value(faultText)) return UsageError("--fault needs a NAME");
      if (!ParsePlcFault(faultText, options.faults, error)) return UsageError(error);
    } else if (arg == "--latency") {
      std::string ms;
      if (!value(ms) || !ParseLatency(ms, options.latencyMs)) {
        return UsageError("--latency needs a number of milliseconds, 0 to 10000");
      }
    } else if (arg == "--noise") {
      std::string noiseText;
      if (!value(noiseText) || !ParseLineNoise(noiseText, options.noise)) {
        return UsageError("--noise needs RATE[:SEED], a rate from 0 to 1");
      }
    } else if (arg == "--parity-marks") {
      options.noise.parityMarks = true;
    } else if (arg == "--lang") {
      std::string code;
      if (!value(code) || !(options.language = ParseLanguage(code))) return UsageError("--lang needs en or de");
    } else if (arg == "--help" || arg == "-h") {
      // A --lang after --help counts as well: the help is the only text it changes.
      for (int later = k + 1; later + 1 < argc; ++later) {
        if (std::string(argv[later]) == "--lang") options.language = ParseLanguage(argv[later + 1]);
      }
      std::fputs(TextToUtf8(ShownText(options.language.value_or(NativeSystemLanguage()), kUsage)).c_str(), stdout);
      return -1;
    } else if (arg == "--version") {
      std::printf("velunor-plc-sim %s\n", GetVersionString().c_str());
      return -1;
    } else if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "--verbose" || arg == "-v") {
      options.verbose = true;
    } else {
      return UsageError("unknown argument " + arg);
    }
  }
  if (options.quiet && options.verbose) return UsageError("--quiet and --verbose exclude each other");
  const int lines = (options.ptyLink.empty() ? 0 : 1) + (options.device.empty() ? 0 : 1) +
                    (options.tcpPort < 0 ? 0 : 1);
  if (lines != 1) return UsageError("give exactly one of --pty, --device and --tcp");
  if (options.rfc2217 && options.tcpPort < 0) return UsageError("--rfc2217 needs --tcp");
  if (options.noise.parityMarks && options.ptyLink.empty()) {
    return UsageError("--parity-marks needs --pty (a real line marks its own bytes)");
  }
  return 0;
}

}  // namespace velunor
