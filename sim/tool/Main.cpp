// velunor-plc-sim: the simulated instrument PLC on a pseudo-terminal, a serial device or a
// TCP port (a device server of its own).
//
//   velunor-plc-sim (--pty LINK | --device PATH | --tcp PORT [--rfc2217])
//                   [--state FILE] [--dump FILE]
//                   [--no-pacing] [--line MODE] [--fault NAME[=ARG]]... [--trace FILE]
//                   [--replay CAPTURE] [--latency MS] [--noise RATE[:SEED]]
//                   [--parity-marks] [-q|--quiet] [-v|--verbose] [--version] [-h|--help]
//
// The PlcPeer state machine runs on the real clock, with the line paced both ways at 9600
// baud, 11 bits a byte: a byte read from the line reaches the PLC after its time on the
// wire, queued behind the bytes before it (a pseudo-terminal hands over a whole write at
// once, a real line does not), and the PLC's bytes are written to the line when they would
// reach the host's program through the hardware --line names (sim/LineModel.h). With
// --no-pacing both happen at once. --noise flips one random bit in a share of the bytes
// both ways; with --parity-marks (pseudo-terminal only) the bytes go to the host as a
// driver with PARMRK hands them over, the pseudo-terminal's own marking (its doubling of a
// good FF) being switched off before each write. SIGTERM and SIGINT end it cleanly (dump
// written). A host that leaves a block exchange has it given up (sim/PlcPeer.h), and one
// that closes the pseudo-terminal, or is killed, leaves it free for the next, as a real
// device is. With --tcp it listens on 127.0.0.1:PORT (0: a free port, printed as "ready
// tcp://127.0.0.1:N") and serves one connection at a time: raw bytes, or with --rfc2217 the
// server side of the telnet COM port control (the option negotiation answered, each line
// setting confirmed as asked, a purge answered, a break passed to the PLC; IAC doubled both
// ways). A host that disconnects leaves it listening for the next.
// Exit status: 0 after a signal, 1 when the line fails, 2 for wrong usage or a bad state.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <time.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/TelnetCodec.h"
#include "core/Version.h"
#include "sim/CaptureReplay.h"
#include "sim/PlcPeer.h"
#include "sim/PlcStateFile.h"
#include "platform/posix/PosixLineSettings.h"
#include "platform/posix/PosixPlatform.h"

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
    "  -q, --quiet    print only errors (no \"ready LINK\")\n"
    "  -v, --verbose  every byte on standard error as --trace writes it (without --trace)\n"
    "  --version      print the version and end\n"
    "  -h, --help     print this text and end\n";

struct Options {
  std::string ptyLink;
  std::string device;
  int tcpPort = -1;   // none
  bool rfc2217 = false;
  std::string stateFile;
  std::string dumpFile;
  std::string traceFile;
  std::string replayFile;
  bool pacing = true;
  bool quiet = false;
  bool verbose = false;
  LineModel line = LineModel::Fifo;
  PlcFaults faults;
  std::uint32_t latencyMs = 0;
  LineNoise noise;
};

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

// 0 when parsed, else the exit status (2 for wrong usage, -1 for --help and --version).
int ParseOptions(int argc, char** argv, Options& options) {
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
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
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

class Simulator {
 public:
  explicit Simulator(Options options)
      : options_(std::move(options)), peer_(options_.pacing, options_.line) {
    peer_.faults = options_.faults;
    peer_.latencyMs = options_.latencyMs;
    // No break reaches it through a pseudo-terminal (nor is one read from a device), so the
    // text that follows a block answer returns it to text mode by itself.
    peer_.blockModeUntilBreak = false;
    peer_.SetNoise(options_.noise);
  }
  ~Simulator() {
    if (trace_ != nullptr && trace_ != stderr) std::fclose(trace_);
    if (!linkMade_.empty()) unlink(linkMade_.c_str());
    if (slave_ >= 0) close(slave_);
    if (line_ >= 0) close(line_);
    if (signals_ >= 0) close(signals_);
    if (closes_ >= 0) close(closes_);
    if (listener_ >= 0) close(listener_);
  }

  int Run() {
    if (!options_.stateFile.empty()) {
      std::string error;
      if (!LoadPlcState(options_.stateFile, peer_, error)) {
        std::fprintf(stderr, "velunor-plc-sim: %s\n", error.c_str());
        return 2;
      }
    }
    if (!options_.traceFile.empty()) {
      trace_ = std::fopen(options_.traceFile.c_str(), "w");
      if (trace_ == nullptr) return Fail("cannot write " + options_.traceFile);
    } else if (options_.verbose) {
      trace_ = stderr;
    }
    if (!options_.replayFile.empty() && !LoadReplay()) return 2;
    if (!OpenSignals()) return Fail("cannot watch signals");
    const bool opened = options_.tcpPort >= 0     ? Listen()
                        : options_.device.empty() ? OpenPty()
                                                  : OpenDevice();
    if (!opened) return 1;
    if (!options_.dumpFile.empty()) peer_.onProgramChanged = [this] { Dump(); };
    if (!options_.ptyLink.empty() && !options_.quiet) {
      std::printf("ready %s\n", options_.ptyLink.c_str());
      std::fflush(stdout);
    }
    if (options_.tcpPort >= 0 && !options_.quiet) {
      std::printf("ready tcp://127.0.0.1:%d\n", listenPort_);
      std::fflush(stdout);
    }
    const int status = Loop();
    if (!options_.dumpFile.empty()) Dump();
    return status;
  }

 private:
  int Fail(const std::string& problem) {
    std::fprintf(stderr, "velunor-plc-sim: %s: %s\n", problem.c_str(), std::strerror(errno));
    return 1;
  }

  bool OpenSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return false;
    signal(SIGPIPE, SIG_IGN);
    signals_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    return signals_ >= 0;
  }

  bool OpenPty() {
    line_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line_ < 0 || grantpt(line_) != 0 || unlockpt(line_) != 0) {
      Fail("cannot make a pseudo-terminal");
      return false;
    }
    char name[128];
    if (ptsname_r(line_, name, sizeof name) != 0) {
      Fail("cannot name the pseudo-terminal");
      return false;
    }
    // Holding the other side open keeps the line up while the host closes and reopens it.
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
      Fail(std::string("cannot open ") + name);
      return false;
    }
    ApplyLineSettings(slave_);
    fcntl(line_, F_SETFL, fcntl(line_, F_GETFL) | O_NONBLOCK);
    // A real device drops its exclusive flag at its last close; this one is never closed
    // last while the simulator holds it, so the flag a host set is cleared whenever a host
    // closes its side (a host that was killed included), and the next one can open it.
    closes_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (closes_ >= 0 && inotify_add_watch(closes_, name, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
      close(closes_);
      closes_ = -1;
    }
    // Replace an old link, never another kind of file.
    struct stat old{};
    const std::string& link = options_.ptyLink;
    if (lstat(link.c_str(), &old) == 0) {
      if (!S_ISLNK(old.st_mode)) {
        std::fprintf(stderr, "velunor-plc-sim: %s exists and is not a symbolic link\n",
                     link.c_str());
        return false;
      }
      unlink(link.c_str());
    }
    if (symlink(name, link.c_str()) != 0) {
      Fail("cannot link " + link);
      return false;
    }
    linkMade_ = link;
    return true;
  }

  bool Listen() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) {
      Fail("cannot make a socket");
      return false;
    }
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(options_.tcpPort));
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 1) != 0) {
      Fail("cannot listen on 127.0.0.1:" + std::to_string(options_.tcpPort));
      return false;
    }
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    listenPort_ = ntohs(address.sin_port);
    return true;
  }

  // A new host on the TCP port: its own telnet state, nothing of the last one's.
  void Accept() {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) return;
    const int on = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    line_ = connection;
    telnet_ = TelnetServer();
  }

  void Disconnect() {
    close(line_);
    line_ = -1;
  }

  // The server side of the COM port control: options we speak are agreed, others refused;
  // each set is confirmed with the value asked, a purge answered, a break passed on.
  struct TelnetServer {
    TelnetDecoder decoder;
    std::array<bool, 256> doSent{};
    std::array<bool, 256> willSent{};
  };

  std::vector<std::uint8_t> Untelnet(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> reply;
    auto add = [&reply](const std::vector<std::uint8_t>& more) {
      reply.insert(reply.end(), more.begin(), more.end());
    };
    TelnetCommand command;
    for (std::uint8_t byte : bytes) {
      switch (telnet_.decoder.Step(byte, command)) {
        case TelnetStep::Data:
          data.push_back(byte);
          break;
        case TelnetStep::Consumed:
          break;
        case TelnetStep::Command: {
          using namespace telnet;
          const std::uint8_t option = command.option;
          const bool ours = option == kBinary || option == kSuppressGoAhead || option == kComPortOption;
          if (!command.subnegotiation) {
            if (command.verb == kWill || command.verb == kDo) {
              // The host's WILL is answered DO, its DO answered WILL, each once.
              const bool hostWill = command.verb == kWill;
              std::array<bool, 256>& answered = hostWill ? telnet_.doSent : telnet_.willSent;
              if (!ours) {
                add(TelnetNegotiation(hostWill ? kDont : kWont, option));
              } else if (!answered[option]) {
                answered[option] = true;
                add(TelnetNegotiation(hostWill ? kDo : kWill, option));
              }
            }
            break;
          }
          if (option != kComPortOption || command.payload.empty()) break;
          const std::uint8_t subcommand = command.payload[0];
          const std::vector<std::uint8_t> value(command.payload.begin() + 1, command.payload.end());
          if (subcommand == kSetControl && !value.empty() && value[0] == kBreakOn) {
            peer_.Break(NowUs());
          }
          // A purge is only answered: nothing of the host's is held back here, and the PLC's
          // bytes on their way stay, as a server's purge cannot reach the line's far end.
          if (subcommand >= kSetBaudRate && subcommand <= kPurgeData) {
            add(TelnetComPortCommand(static_cast<std::uint8_t>(subcommand + kServerOffset), value));
          }
          break;
        }
      }
    }
    if (!reply.empty() && !WriteRaw(reply)) Disconnect();
    return data;
  }

  // The host's bytes on the TCP port: the data to the PLC, the telnet bytes answered; a
  // host that closed is let go and the next awaited. Returns how many bytes came.
  ssize_t ReadHost(std::vector<std::uint8_t>& buffer) {
    const ssize_t n = read(line_, buffer.data(), buffer.size());
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      Disconnect();
    } else if (n > 0) {
      std::vector<std::uint8_t> bytes(buffer.begin(), buffer.begin() + n);
      if (options_.rfc2217) bytes = Untelnet(bytes);
      if (!bytes.empty()) {
        Trace("rx", bytes);
        if (replay_) {
          replay_->Receive(NowUs(), bytes);
        } else {
          peer_.Receive(NowUs(), bytes);
        }
      }
    }
    return n;
  }

  // Reads what the host has sent so far, its close included (the socket does not block).
  void DrainHost(std::vector<std::uint8_t>& buffer) {
    while (line_ >= 0 && ReadHost(buffer) > 0) {
    }
  }

  bool OpenDevice() {
    line_ = open(options_.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (line_ < 0) {
      Fail("cannot open " + options_.device);
      return false;
    }
    if (!isatty(line_)) {
      std::fprintf(stderr, "velunor-plc-sim: %s is not a terminal\n", options_.device.c_str());
      return false;
    }
    ApplyLineSettings(line_);
    return true;
  }

  std::uint64_t NowUs() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start_)
                                          .count());
  }

  void Trace(const char* direction, const std::vector<std::uint8_t>& bytes) {
    if (trace_ == nullptr) return;
    const double ms = static_cast<double>(NowUs()) / 1000.0;
    for (std::uint8_t byte : bytes) {
      const char shown = byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
      std::fprintf(trace_, "%.3f %s %02X %c\n", ms, direction, byte, shown);
    }
    std::fflush(trace_);
  }

  bool LoadReplay() {
    std::ifstream in(options_.replayFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<CapturedExchange> exchanges;
    std::string error;
    if (!in || !ParseCapture(text.str(), exchanges, error)) {
      std::fprintf(stderr, "velunor-plc-sim: %s: %s\n", options_.replayFile.c_str(),
                   in ? error.c_str() : "cannot read");
      return false;
    }
    replay_ = std::make_unique<CaptureReplay>(std::move(exchanges));
    replay_->onReport = [this](const std::string& line) {
      std::fprintf(stderr, "%s\n", line.c_str());
      if (trace_ != nullptr) {
        std::fprintf(trace_, "# %s\n", line.c_str());
        std::fflush(trace_);
      }
    };
    return true;
  }

  // With --replay the capture answers, else the simulated PLC.
  bool NextDeliveryTime(std::uint64_t& next) const {
    return replay_ ? replay_->NextDeliveryTime(next) : peer_.NextDeliveryTime(next);
  }

  void Dump() {
    std::string error;
    if (!WritePlcDump(files_, options_.dumpFile, peer_, error)) {
      std::fprintf(stderr, "velunor-plc-sim: dump: %s\n", error.c_str());
    }
  }

  // The host's port asks the pseudo-terminal to mark damaged bytes, and then it doubles
  // every good FF itself; when the simulator does the marking, that is turned off (through
  // this side, whose settings are the other side's) before the bytes go out.
  void KeepOwnMarks() {
    if (!options_.noise.parityMarks) return;
    termios settings{};
    if (tcgetattr(line_, &settings) != 0 || (settings.c_iflag & PARMRK) == 0) return;
    settings.c_iflag &= ~PARMRK;
    tcsetattr(line_, TCSANOW, &settings);
  }

  bool WriteAll(const std::vector<std::uint8_t>& bytes) {
    KeepOwnMarks();
    if (options_.rfc2217) return WriteRaw(TelnetEscapeData(bytes));
    return WriteRaw(bytes);
  }

  bool WriteRaw(const std::vector<std::uint8_t>& bytes) {
    if (line_ < 0) return true;   // no host: the bytes fall on the floor
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(line_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd out{line_, POLLOUT, 0};
        poll(&out, 1, 100);
      } else {
        return false;
      }
    }
    return true;
  }

  int Loop() {
    std::vector<std::uint8_t> buffer(4096);
    for (;;) {
      // Woken to the microsecond for the next landing: a late reply would cost the host
      // time the same update in virtual time does not spend.
      timespec timeout{};
      timespec* wait = nullptr;
      std::uint64_t next = 0;
      if (NextDeliveryTime(next)) {
        const std::uint64_t now = NowUs();
        const std::uint64_t left = next <= now ? 0 : next - now;
        timeout.tv_sec = static_cast<time_t>(left / 1000000u);
        timeout.tv_nsec = static_cast<long>((left % 1000000u) * 1000u);
        wait = &timeout;
      }
      // The third watch is the inotify of the pseudo-terminal, or the TCP listener.
      const int third = listener_ >= 0 ? listener_ : closes_;
      pollfd watch[3] = {{line_, POLLIN, 0}, {signals_, POLLIN, 0}, {third, POLLIN, 0}};
      const int ready = ppoll(watch, third >= 0 ? 3 : 2, wait, nullptr);
      if (ready < 0 && errno != EINTR) return Fail("poll");
      if ((watch[1].revents & POLLIN) != 0) return 0;
      if (closes_ >= 0 && (watch[2].revents & POLLIN) != 0) ClearExclusiveFlag();
      if (listener_ >= 0) {
        if (line_ >= 0 && (watch[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadHost(buffer);
        // A host that closes and connects again at once (each phase opens the port anew)
        // can be seen connecting before its close has been read: the close is read first,
        // so only a second host while the first is still there is turned away.
        if ((watch[2].revents & POLLIN) != 0) {
          if (line_ >= 0) DrainHost(buffer);
          if (line_ < 0) {
            Accept();
          } else {
            const int extra = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (extra >= 0) close(extra);
          }
        }
      } else if ((watch[0].revents & POLLIN) != 0) {
        const ssize_t n = read(line_, buffer.data(), buffer.size());
        if (n > 0) {
          const std::vector<std::uint8_t> bytes(buffer.begin(), buffer.begin() + n);
          Trace("rx", bytes);
          if (replay_) {
            replay_->Receive(NowUs(), bytes);
          } else {
            peer_.Receive(NowUs(), bytes);
          }
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          return Fail("read");
        }
      } else if ((watch[0].revents & (POLLHUP | POLLERR)) != 0) {
        usleep(10000);   // the far side is away; wait for it quietly
      }
      const std::vector<std::uint8_t> due =
          replay_ ? replay_->TakeDelivered(NowUs()) : peer_.TakeDelivered(NowUs());
      if (!due.empty()) {
        Trace("tx", due);
        if (!WriteAll(due)) {
          if (listener_ < 0) return Fail("write");
          Disconnect();   // the host went; the next one is awaited
        }
      }
    }
  }

  void ClearExclusiveFlag() {
    char events[4096];
    while (read(closes_, events, sizeof events) > 0) {
    }
    ioctl(slave_, TIOCNXCL);
  }

  Options options_;
  PlcPeer peer_;
  std::unique_ptr<CaptureReplay> replay_;
  PosixFileStore files_;
  int line_ = -1;
  int slave_ = -1;
  int signals_ = -1;
  int closes_ = -1;   // inotify: a side of the pseudo-terminal was closed
  int listener_ = -1;   // --tcp: the listening socket (line_ is the host's connection)
  int listenPort_ = 0;
  TelnetServer telnet_;
  std::FILE* trace_ = nullptr;
  std::string linkMade_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace
}  // namespace velunor

int main(int argc, char** argv) {
  velunor::Options options;
  const int parsed = velunor::ParseOptions(argc, argv, options);
  if (parsed == -1) return 0;
  if (parsed != 0) return parsed;
  velunor::Simulator simulator(std::move(options));
  return simulator.Run();
}
