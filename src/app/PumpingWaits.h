// src/app/PumpingWaits.h
//
// The core waits in two ways: Clock::Sleep and SerialPort::WaitReadable. The desktop front
// ends put these wrappers between the core and the real clock and ports, so that every wait
// lets the event queue run (the InputGate drops the operator's input meanwhile) and the
// status line and progress bar move during long operations. A long wait is cut into slices
// of at most kPumpSliceMs; the total time waited and every result are those of the wrapped
// clock and port.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/Clock.h"
#include "core/ForwardingPortOpener.h"
#include "core/SerialPort.h"

namespace velunor {

inline constexpr std::uint32_t kPumpSliceMs = 20;

using Pump = std::function<void()>;

class PumpingClock final : public Clock {
 public:
  PumpingClock(Clock& inner, Pump pump) : inner_(inner), pump_(std::move(pump)) {}
  std::uint32_t TickCount() override { return inner_.TickCount(); }
  void Sleep(std::uint32_t ms) override;
  std::uint32_t WallTickCount() override { return inner_.WallTickCount(); }

 private:
  Clock& inner_;
  Pump pump_;
};

class PumpingPortOpener final : public ForwardingPortOpener {
 public:
  PumpingPortOpener(PortOpener& inner, Clock& clock, Pump pump)
      : ForwardingPortOpener(inner), clock_(clock), pump_(std::move(pump)) {}
  Opened<SerialPort> Open(const std::string& name) override;

 private:
  Clock& clock_;
  Pump pump_;
};

}  // namespace velunor
