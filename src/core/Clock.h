// src/core/Clock.h
//
// The millisecond clock of the PLC link and of the log file. TickCount is unsigned 32-bit
// and wraps, so elapsed time is always the unsigned difference of two readings. Sleep is
// the only way the core pauses; a virtual clock (sim/SimClock.h) makes every pause instant.
#pragma once

#include <cstdint>

namespace velunor {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint32_t TickCount() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
};

}  // namespace velunor
