#include "platform/posix/PosixSerialPort.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/serial.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/TypedText.h"
#include "platform/EnvironmentPaths.h"
#include "platform/SystemErrors.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixLineSettings.h"
#include "platform/posix/PosixPortListing.h"

namespace velunor {

namespace {

constexpr std::size_t kMaxDevicePorts = 40;
constexpr const char* kLegacyUartPrefix = "ttyS";   // listed only where its type is not 0
const char* const kDevicePrefixes[] = {"ttyUSB", "ttyACM", "ttyAMA", "rfcomm", kLegacyUartPrefix};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Exists(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0;
}

// A file that is missing or unreadable gives an empty string, so a ttyS port without a type file
// does not compare equal to "0" and stays listed.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Used where the port's name is known, so the permission hint can be made for that very device;
// PortRefusalText has only the number and asks for a hint with an empty name.
std::string RefusalText(SystemErrorCode errorNumber, const std::string& name) {
  if (errorNumber == EACCES || errorNumber == EPERM) {
    return SystemErrorText(errorNumber) + " - " + GroupHint(name);
  }
  return PortRefusalText(errorNumber);
}

}  // namespace

std::string PortRefusalText(SystemErrorCode errorNumber) {
  const std::string reason = SystemErrorText(errorNumber);
  switch (errorNumber) {
    case EACCES:
    case EPERM:
      return reason + " - " + GroupHint("");
    case EBUSY:
    case EWOULDBLOCK:
      return reason + " - the port is in use by another program";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return reason + " - the port is not found or unplugged";
    case ENOTTY:
      return reason + " - the name is not a serial port";
    default:
      return reason;
  }
}

PosixPortConfig DefaultPosixPortConfig() {
  PosixPortConfig config;
  if (const char* extra = std::getenv("VELUNOR_EXTRA_PORTS")) config.extraPorts = extra;
  return config;
}

Opened<SerialPort> PosixPortOpener::Open(const std::string& name) {
  // The file system's names are UTF-8; a name the operator typed into a desktop's box may
  // hold its letters in ISO 8859-1 (core/TypedText.h), and reaches the system as typed.
  const std::string path = TextToUtf8(name);
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Opened<SerialPort>::Refused(RefusalText(errno, path));
  auto refuse = [&](int errorNumber) {
    close(fd);
    return Opened<SerialPort>::Refused(RefusalText(errorNumber, path));
  };
  if (!isatty(fd)) return refuse(ENOTTY);
  if (LockedByAnother(config_.lockFolder, path)) return refuse(EBUSY);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return refuse(errno == EWOULDBLOCK ? EBUSY : errno);
  if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) return refuse(errno);
  const bool marked = ApplyLineSettings(fd, true);
  // Reads stay non-blocking through VMIN 0 / VTIME 0; writes block until handed over.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return Opened<SerialPort>::Done(std::make_unique<PosixSerialPort>(fd, marked));
}

std::vector<std::string> PosixPortOpener::CandidatePorts() {
  const std::string folder = WithTrailingSlash(config_.sysTtyFolder);
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // A digit must follow the prefix: "ttyS0" passes, while "ttyS" and "ttySAC0" do not.
      const bool known = std::any_of(std::begin(kDevicePrefixes), std::end(kDevicePrefixes),
                                     [&](const char* prefix) {
                                       return name.starts_with(prefix) &&
                                              name.size() > std::strlen(prefix) &&
                                              IsDigit(name[std::strlen(prefix)]);
                                     });
      // Terminals without hardware behind them have no device entry in their folder and are
      // dropped here.
      if (!known || !Exists(folder + name + "/device")) continue;
      // The kernel keeps phantom legacy ttyS ports; they have type 0.
      if (name.starts_with(kLegacyUartPrefix) && FirstLine(folder + name + "/type") == "0") continue;
      names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  // Cut after sorting, so the lowest numbered names are kept whatever order readdir gave. The
  // extra names come later and do not count towards the limit.
  if (names.size() > kMaxDevicePorts) names.resize(kMaxDevicePorts);
  std::vector<std::string> ports;
  for (const std::string& name : names) ports.push_back("/dev/" + name);
  std::size_t start = 0;
  const std::string& extra = config_.extraPorts;
  // Empty pieces are skipped: "a::b" gives "a" and "b", and an empty text gives nothing. The loop
  // ends because start moves past the end of the text after the last piece.
  while (start <= extra.size()) {
    std::size_t end = extra.find(':', start);
    if (end == std::string::npos) end = extra.size();
    if (end > start) ports.push_back(extra.substr(start, end - start));
    start = end + 1;
  }
  return ports;
}

bool PosixPortOpener::Offerable(const std::string& name) {
  return JudgePortAccess(name, config_) == PortAccess::Free;
}

std::string PosixPortOpener::NoPortsReason(const std::vector<std::string>& candidates) {
  std::string refused;
  std::size_t refusedCount = 0;
  bool busy = false;
  for (const std::string& name : candidates) {
    const PortAccess access = JudgePortAccess(name, config_);
    if (access == PortAccess::NoPermission) {
      // Only the first refused name is kept. It is named when it is the only one, and with several
      // it still serves to build the group hint.
      if (refusedCount++ == 0) refused = name;
    }
    busy = busy || access == PortAccess::Busy;
  }
  // Missing permission outranks a busy port: with one of each, the operator is told about the
  // permission.
  if (refusedCount > 0) {
    return "This user may not open " + (refusedCount == 1 ? refused : std::string("the serial ports")) +
           ": " + GroupHint(refused) + ".";
  }
  if (busy) return "Every serial port is in use by another program.";
  return "No serial device was found.";
}

std::string PosixPortOpener::Describe(const std::string& name) { return PortDescription(name, config_); }

// Walks both names together, taking a run of digits as one unit where both have one and single
// characters elsewhere. For "ttyS2" and "ttyS10" the letters match, then the runs are 1 and 2
// digits long, so "ttyS2" comes first. No run is converted to an integer, so a long one cannot
// overflow.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t iEnd = i, jEnd = j;
      while (iEnd < a.size() && IsDigit(a[iEnd])) ++iEnd;
      while (jEnd < b.size() && IsDigit(b[jEnd])) ++jEnd;
      // Compare the numbers without leading zeros: longer is larger, then digit by digit.
      std::size_t iStart = i, jStart = j;
      while (iStart + 1 < iEnd && a[iStart] == '0') ++iStart;
      while (jStart + 1 < jEnd && b[jStart] == '0') ++jStart;
      if (iEnd - iStart != jEnd - jStart) return iEnd - iStart < jEnd - jStart;
      // Both runs have the same length here, so comparing them as text orders them as numbers.
      const int order = a.compare(iStart, iEnd - iStart, b, jStart, jEnd - jStart);
      if (order != 0) return order < 0;
      i = iEnd;
      j = jEnd;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // One name has run out: the one with nothing left comes first. Names that differ only in leading
  // zeros, such as "ttyS1" and "ttyS01", rank as equal.
  return a.size() - i < b.size() - j;
}

// The exclusive flag belongs to the device, not to this descriptor: left set, it would
// refuse the next open by any user but root while another process (the simulator, a
// terminal program) still holds the device open.
PosixSerialPort::~PosixSerialPort() {
  ioctl(fd_, TIOCNXCL);
  close(fd_);
}

PosixSerialPort::PosixSerialPort(int fd, bool marked) : fd_(fd), marked_(marked) {
  // The counts at opening are the baseline, so errors from before are not reported. If this first
  // reading fails, counted_ stays false and the counters are not asked for again.
  counted_ = ReadCounters(counters_);
}

bool PosixSerialPort::ReadCounters(Counters& counters) const {
#ifdef TIOCGICOUNT
  serial_icounter_struct count{};
  if (ioctl(fd_, TIOCGICOUNT, &count) != 0) return false;
  counters.parity = count.parity;
  counters.frame = count.frame;
  // Overruns of the hardware and of the driver's buffer are summed, as both mean lost bytes: 2 and
  // 1 give 3.
  counters.overrun = static_cast<long>(count.overrun) + count.buf_overrun;
  return true;
#else
  (void)counters;
  return false;
#endif
}

// Only errors that mean the device has gone set the flag; after any other the port stays usable.
void PosixSerialPort::NoteFailure(int errorNumber) {
  if (errorNumber == EIO || errorNumber == ENXIO || errorNumber == ENODEV) gone_ = true;
}

void PosixSerialPort::Write(std::span<const std::uint8_t> bytes) {
  if (gone_) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The system may take only part: of 10 bytes with 6 taken, the next round sends 4 from offset
    // 6.
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      NoteFailure(errno);
      return;   // a failed write is not reported
    }
    done += static_cast<std::size_t>(n);
  }
  if (tcdrain(fd_) != 0) NoteFailure(errno);
}

std::size_t PosixSerialPort::Read(std::span<std::uint8_t> into) {
  if (into.empty() || gone_) return 0;
  std::size_t count = 0;
  std::uint8_t raw[256];
  while (count < into.size()) {
    // Never more raw bytes than there is room for: a decoded byte takes one raw byte or more.
    const std::size_t want = std::min(sizeof raw, into.size() - count);
    // Marked input goes to raw first, since its marks must be taken out; unmarked input lands
    // straight in the caller's buffer.
    const ssize_t n = read(fd_, marked_ ? raw : into.data() + count, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      NoteFailure(errno);
      break;
    }
    // With VMIN 0 and VTIME 0 a zero means nothing is waiting, not the end of a file.
    if (n == 0) break;
    if (!marked_) {
      count += static_cast<std::size_t>(n);
      continue;
    }
    for (ssize_t k = 0; k < n; ++k) {
      // Step returns true when a byte is complete. marks_ outlives the call, so a mark split
      // between two reads is carried on with the next raw byte.
      if (marks_.Step(raw[k], into[count], faults_)) ++count;
    }
  }
  return count;
}

unsigned PosixSerialPort::TakeLineFaults() {
  unsigned faults = faults_;
  faults_ = 0;
  Counters now;
  if (counted_ && ReadCounters(now)) {
    // The counters tell a framing error from a parity error, and see an overrun, which
    // leaves no mark in the stream.
    const bool parity = now.parity != counters_.parity;
    const bool frame = now.frame != counters_.frame;
    // The damage was framing alone, so the parity flag from the stream is taken back. With the
    // frame count going from 4 to 5 and parity unchanged, a parity fault becomes a framing fault.
    if (frame && !parity && (faults & kParityError) != 0) faults &= ~kParityError;
    if (frame) faults |= kFramingError;
    if (parity) faults |= kParityError;
    if (now.overrun != counters_.overrun) faults |= kReceiveOverrun;
    // The new baseline, so each error is reported once.
    counters_ = now;
  }
  return faults;
}

std::size_t PosixSerialPort::BytesWaiting() {
  if (gone_) return 0;
  int count = 0;
  if (ioctl(fd_, FIONREAD, &count) != 0) {
    NoteFailure(errno);
    return 0;
  }
  return count < 0 ? 0 : static_cast<std::size_t>(count);
}

bool PosixSerialPort::WaitReadable(std::uint32_t timeoutMs) {
  if (gone_) return false;
  pollfd watch{fd_, POLLIN, 0};
  // A larger value would turn negative in the cast, and poll takes a negative timeout as waiting
  // without end.
  const int timeout = static_cast<int>(std::min<std::uint32_t>(timeoutMs, INT_MAX));
  const int ready = poll(&watch, 1, timeout);
  // A hung-up or failed line (it may also poll readable, its reads then fail): the device
  // has gone.
  if (ready > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    gone_ = true;
    return false;
  }
  return ready > 0 && (watch.revents & POLLIN) != 0;
}

void PosixSerialPort::Purge(unsigned what) {
  const bool input = (what & kPurgeReceive) != 0;
  const bool output = (what & (kPurgeTransmit | kAbortTransmit)) != 0;
  if (input && output) tcflush(fd_, TCIOFLUSH);
  else if (input) tcflush(fd_, TCIFLUSH);
  else if (output) tcflush(fd_, TCOFLUSH);
  // The flush may have thrown away the rest of a half-read mark. Without a fresh decoder the next
  // byte to arrive would be taken as part of it.
  if (input) marks_ = ParityMarkDecoder();
}

void PosixSerialPort::SetBreak(bool on) { ioctl(fd_, on ? TIOCSBRK : TIOCCBRK); }

}  // namespace velunor
