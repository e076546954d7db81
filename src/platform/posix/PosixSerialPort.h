// src/platform/posix/PosixSerialPort.h
//
// The serial port on a POSIX terminal device. PosixPortOpener opens a name exclusively:
// read-write, no controlling terminal, close-on-exec; the name must be a terminal; a UUCP
// lock file (LCK..NAME) of a live process refuses it; an exclusive non-blocking flock must
// succeed; TIOCEXCL is set where the device supports it. The line is then raw 9600 8E1
// with CLOCAL and CREAD, no flow control, VMIN 0 and VTIME 0 (the parity in a second call,
// since a pseudo-terminal refuses it; refused settings are ignored), with the parity and
// framing checks of received bytes marking a damaged byte (INPCK, PARMRK). A refusal gives
// the system's reason with a hint for the operator.
//
// PosixSerialPort: reads return at once with what has arrived, decoded from the marked
// stream when the driver took the marking (a damaged byte stays in its place and is
// reported by TakeLineFaults, with the driver's overrun, framing and parity counters where
// it keeps them); a write returns when its bytes have left (tcdrain), as a blocking serial
// write does; BytesWaiting is FIONREAD (raw bytes: a mark counts); WaitReadable is poll();
// Purge is tcflush; SetBreak is TIOCSBRK / TIOCCBRK. A write, read or wait that fails with
// the device gone (EIO, ENXIO, ENODEV, a hang-up) makes the port Vanished: from then on
// nothing is written and every read and wait returns at once.
#pragma once

#include <string>
#include <vector>

#include "core/ParityMarks.h"
#include "core/SerialPort.h"

namespace velunor {

class PosixSerialPort final : public SerialPort {
 public:
  explicit PosixSerialPort(int fd, bool marked = false);
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  void Write(std::span<const std::uint8_t> bytes) override;
  std::size_t Read(std::span<std::uint8_t> into) override;
  std::size_t BytesWaiting() override;
  bool WaitReadable(std::uint32_t timeoutMs) override;
  void Purge(unsigned what) override;
  void SetBreak(bool on) override;
  unsigned TakeLineFaults() override;
  bool Vanished() override { return gone_; }

 private:
  // The driver's error counters (TIOCGICOUNT) where it keeps them.
  struct Counters {
    long parity = 0, frame = 0, overrun = 0;
  };
  bool ReadCounters(Counters& counters) const;
  void NoteFailure(int errorNumber);

  int fd_;
  bool marked_;
  bool gone_ = false;
  ParityMarkDecoder marks_;
  unsigned faults_ = 0;
  bool counted_ = false;
  Counters counters_;
};

// Where the opener looks; the defaults are the system's, the extras $VELUNOR_EXTRA_PORTS.
struct PosixPortConfig {
  std::string sysTtyFolder = "/sys/class/tty/";
  std::string lockFolder = "/var/lock/";
  std::string extraPorts;   // colon-separated names offered after the devices
  std::string serialLinksFolder = "/dev/serial/";   // by-id/ and by-path/ links
  std::string locksFile = "/proc/locks";            // the kernel's table of flocks
  std::string sysCharFolder = "/sys/dev/char/";     // MAJOR:MINOR/subsystem of a device
};

PosixPortConfig DefaultPosixPortConfig();

class PosixPortOpener final : public PortOpener {
 public:
  explicit PosixPortOpener(PosixPortConfig config = DefaultPosixPortConfig())
      : config_(std::move(config)) {}

  Opened<SerialPort> Open(const std::string& name) override;

  // The serial devices under /sys/class/tty with a device behind them (ttyUSB, ttyACM,
  // ttyAMA, rfcomm, and ttyS whose type is not 0), as /dev paths in natural order, at most
  // 40; then the extra names.
  std::vector<std::string> CandidatePorts() override;

  // Judged without opening (platform/posix/PosixPortListing.h): a terminal device this user
  // may read and write that no live process has locked. A port that another program holds
  // with only TIOCEXCL is offered and refused when opened.
  bool Offerable(const std::string& name) override;
  // No device at all, no permission (with the group hint), or every one in use.
  std::string NoPortsReason(const std::vector<std::string>& candidates) override;
  // Its /dev/serial/ links and a USB adapter's ids (PortDescription).
  std::string Describe(const std::string& name) override;

 private:
  PosixPortConfig config_;
};

// "ttyS2" before "ttyS10": runs of digits compare as numbers.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace velunor
