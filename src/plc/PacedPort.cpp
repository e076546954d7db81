#include "plc/PacedPort.h"

namespace velunor {

namespace {
constexpr std::uint64_t kBitsPerByte = 11;   // start, 8 data, parity, stop
constexpr std::uint64_t kBaud = 9600;
}  // namespace

std::uint32_t WireTimeMs(std::size_t count) {
  const std::uint64_t bitsTimesMs = static_cast<std::uint64_t>(count) * kBitsPerByte * 1000u;
  return static_cast<std::uint32_t>((bitsTimesMs + kBaud - 1) / kBaud);
}

void PacedPort::Write(std::span<const std::uint8_t> bytes) {
  const std::uint32_t began = clock_.TickCount();
  ForwardingPort::Write(bytes);
  const std::uint32_t wire = WireTimeMs(bytes.size());
  // The port may have waited part of it (a draining UART waits all of it).
  for (std::uint32_t elapsed = clock_.TickCount() - began; elapsed < wire;
       elapsed = clock_.TickCount() - began) {
    clock_.Sleep(wire - elapsed);
  }
}

}  // namespace velunor
