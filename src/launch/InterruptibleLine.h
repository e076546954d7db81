// src/launch/InterruptibleLine.h
//
// The clock and the ports of a run that a stop request can end. Until the request comes
// they pass everything on. From then on the line is cut: a write that is under way ends
// whole (a packet is written in one call, so the PLC never gets half of one), every later
// write, purge and break is dropped (a break that is on is still turned off), nothing more is
// read, and every pause and wait ends at once, its time counted on this clock without
// passing (the clock's wall time, which the run records, counts it as it really was). So
// the run's roads end within moments, as they end when the PLC goes silent, and the PLC is
// left where the cut found it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/ForwardingPortOpener.h"
#include "core/SerialPort.h"
#include "core/StopRequest.h"

namespace velunor {

class InterruptibleClock final : public Clock {
 public:
  InterruptibleClock(Clock& inner, const StopRequest& stop) : inner_(inner), stop_(stop) {}
  std::uint32_t TickCount() override { return inner_.TickCount() + skipped_; }
  void Sleep(std::uint32_t ms) override;
  // The waits it let pass at once count only their real length.
  std::uint32_t WallTickCount() override { return inner_.WallTickCount(); }
  bool Cut() const { return stop_.Signal() != 0; }

 private:
  Clock& inner_;
  const StopRequest& stop_;
  std::uint32_t skipped_ = 0;
};

// The port, cut once the request comes; a wait it cuts short passes on `waits` (the
// session's clock, which passes it at once when it is an InterruptibleClock or a virtual one).
std::unique_ptr<SerialPort> MakeInterruptible(std::unique_ptr<SerialPort> port, Clock& waits,
                                              const StopRequest& stop);

class InterruptiblePortOpener final : public ForwardingPortOpener {
 public:
  InterruptiblePortOpener(PortOpener& inner, Clock& waits, const StopRequest& stop)
      : ForwardingPortOpener(inner), waits_(waits), stop_(stop) {}
  // Once cut, no port opens. What the port page and the port list ask of the ports is the
  // inner opener's (it judges a port without opening it, and knows its stable names).
  Opened<SerialPort> Open(const std::string& name) override;

 private:
  Clock& waits_;
  const StopRequest& stop_;
};

inline constexpr const char* kInterruptedOpenText = "the run was interrupted";

}  // namespace velunor
