// src/platform/posix/PosixClock.h
//
// The real clock: CLOCK_MONOTONIC in milliseconds, nanosleep.
#pragma once

#include <cstdint>

#include "core/Clock.h"

namespace velunor {

// Sleeps the whole time, resuming after a signal; the clock's Sleep and the port's waits.
void SleepMs(std::uint32_t ms);

class PosixClock final : public Clock {
 public:
  std::uint32_t TickCount() override;
  void Sleep(std::uint32_t ms) override;
};

}  // namespace velunor
