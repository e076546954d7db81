// sim/SimClock.h
//
// Virtual time for tests and the in-process simulation: Sleep advances the clock at once,
// so a whole update with all its pauses runs in milliseconds of real time and gives the
// same bytes and events every run. The clock keeps microseconds, as the real one does: a
// byte lands at its own moment (SimLink advances to it) while TickCount, like the real
// millisecond tick, reads the whole milliseconds passed. NowMs and NowUs are the
// never-wrapping time since the clock was made; TickCount is NowMs's low 32 bits offset by
// the start value.
#pragma once

#include <cstdint>

#include "core/Clock.h"

namespace velunor {

class SimClock final : public Clock {
 public:
  explicit SimClock(std::uint32_t startTick = 0) : startTick_(startTick) {}

  std::uint32_t TickCount() override {
    return static_cast<std::uint32_t>(startTick_ + NowMs());
  }
  void Sleep(std::uint32_t ms) override { Advance(ms); }

  void Advance(std::uint64_t ms);
  void AdvanceToUs(std::uint64_t us);   // never backwards
  std::uint64_t NowMs() const { return elapsedUs_ / 1000u; }
  std::uint64_t NowUs() const { return elapsedUs_; }

 private:
  std::uint64_t startTick_;
  std::uint64_t elapsedUs_ = 0;
};

}  // namespace velunor
