// sim/tool/Simulator.cpp
#include "sim/tool/Simulator.h"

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

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/TelnetCodec.h"
#include "sim/CaptureReplay.h"
#include "sim/PlcPeer.h"
#include "sim/PlcStateFile.h"
#include "sim/tool/ComPortServer.h"
#include "platform/posix/PosixLineSettings.h"
#include "platform/posix/PosixPlatform.h"

namespace velunor {

namespace {

class Simulator {
 public:
  explicit Simulator(SimOptions options)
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
    telnet_ = ComPortServer();
  }

  void Disconnect() {
    close(line_);
    line_ = -1;
  }

  // The data of the host's bytes; the telnet bytes among them answered, a break passed to
  // the PLC before the data that came with it.
  std::vector<std::uint8_t> Untelnet(const std::vector<std::uint8_t>& bytes) {
    ComPortServer::Taken taken = telnet_.Take(bytes);
    for (int k = 0; k < taken.breaks; ++k) peer_.Break(NowUs());
    if (!taken.reply.empty() && !WriteRaw(taken.reply)) Disconnect();
    return std::move(taken.data);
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

  SimOptions options_;
  PlcPeer peer_;
  std::unique_ptr<CaptureReplay> replay_;
  PosixFileStore files_;
  int line_ = -1;
  int slave_ = -1;
  int signals_ = -1;
  int closes_ = -1;   // inotify: a side of the pseudo-terminal was closed
  int listener_ = -1;   // --tcp: the listening socket (line_ is the host's connection)
  int listenPort_ = 0;
  ComPortServer telnet_;
  std::FILE* trace_ = nullptr;
  std::string linkMade_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

int RunSimulator(SimOptions options) {
  Simulator simulator(std::move(options));
  return simulator.Run();
}

}  // namespace velunor
