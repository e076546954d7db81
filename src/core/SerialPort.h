// src/core/SerialPort.h
//
// A SerialPort is one opened byte stream to the PLC. Every read returns at once with what
// has already arrived; waiting is done only by WaitReadable and by the caller's pauses.
// The protocol code reaches the line only through this interface, so tests put a simulated
// PLC behind it. Single-threaded: one owner calls everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Result.h"

namespace velunor {

enum PurgeFlags : unsigned {
  kPurgeReceive = 1u,
  kPurgeTransmit = 2u,
  kAbortTransmit = 4u,
};

// What the line's own checks found wrong with received bytes (combined as flags).
enum LineFaultFlags : unsigned {
  kParityError = 1u,
  kFramingError = 2u,
  kReceiveOverrun = 4u,
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;       // result not examined
  virtual std::size_t Read(std::span<std::uint8_t> into) = 0;         // 0..into.size(), never blocks
  virtual std::size_t BytesWaiting() = 0;
  virtual bool WaitReadable(std::uint32_t timeoutMs) = 0;             // true once a byte waits
  virtual void Purge(unsigned what) = 0;                              // PurgeFlags combined
  virtual void SetBreak(bool on) = 0;

  // The line faults seen in bytes received since the last call (LineFaultFlags), cleared
  // by the call. A damaged byte is still handed out by Read in its place, so the bytes
  // around it keep their positions; the reply it belongs to must not be trusted. A port
  // without such checks never reports one.
  virtual unsigned TakeLineFaults() { return 0; }

  // True once the device has gone (unplugged, hung up): from then on nothing reaches the
  // line, and every read and wait returns at once.
  virtual bool Vanished() { return false; }
};

// Opens port names. Open gives a port, or the refusal with the system's reason (already
// worded for the operator, hint included). A port that opened may come with a note of a
// setting the driver refused and that is tolerated (such as even parity on a
// pseudo-terminal under wine); the caller logs it. CandidatePorts lists the names the port
// page may offer (real devices first, then configured extras); Offerable says whether one is
// free for this user. By default that is an Open and a close; an opener that can tell
// without opening (POSIX: from the device node and the lock files) overrides it, so that the
// port page never touches a line the operator did not choose. NoPortsReason says why none
// of the candidates is offered (no device, no permission), Describe what else is known of a
// port (its stable names, the adapter's ids); both are empty where there is nothing to say.
class PortOpener {
 public:
  virtual ~PortOpener() = default;
  virtual Opened<SerialPort> Open(const std::string& name) = 0;
  virtual std::vector<std::string> CandidatePorts() = 0;
  virtual bool Offerable(const std::string& name) { return static_cast<bool>(Open(name)); }
  virtual std::string NoPortsReason(const std::vector<std::string>& /*candidates*/) { return {}; }
  virtual std::string Describe(const std::string& /*name*/) { return {}; }
};

}  // namespace velunor
