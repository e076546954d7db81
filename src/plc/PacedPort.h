// src/plc/PacedPort.h
//
// The PLC link's own pace on the line. A write to a PacedPort returns no earlier than its
// bytes' time on the wire at 9600 baud, 11 bits a byte, measured on the session's clock
// from the moment the write began. On a real UART the port's own write has already waited
// that long (tcdrain), so nothing more is waited there; a USB adapter with its own transmit
// buffer, or a pseudo-terminal, returns at once, and without this the protocol's waits (50
// ms for the ACK of a 69-byte packet that needs 80 ms on the wire) would start while the
// bytes are still going out. PLCOpenComport puts every port it opens behind one, so every
// platform keeps the pace. Everything else is passed through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Clock.h"
#include "core/ForwardingPort.h"

namespace velunor {

// The wire time of `count` bytes in whole milliseconds, rounded up.
std::uint32_t WireTimeMs(std::size_t count);

class PacedPort final : public ForwardingPort {
 public:
  PacedPort(std::unique_ptr<SerialPort> inner, Clock& clock)
      : ForwardingPort(std::move(inner)), clock_(clock) {}

  void Write(std::span<const std::uint8_t> bytes) override;

 private:
  Clock& clock_;
};

}  // namespace velunor
