// src/platform/posix/PosixClock.h
//
// The real clock: CLOCK_MONOTONIC in milliseconds, nanosleep.
#pragma once

#include "core/Clock.h"

namespace velunor {

class PosixClock final : public Clock {
 public:
  std::uint32_t TickCount() override;
  void Sleep(std::uint32_t ms) override;
};

}  // namespace velunor
