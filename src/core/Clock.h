// src/core/Clock.h
//
// The millisecond clock of the PLC link and of the log file. TickCount is unsigned 32-bit
// and wraps, so elapsed time is always the unsigned difference of two readings. Sleep is
// the only way the core pauses; a virtual clock (sim/SimClock.h) makes every pause instant.
// WallTickCount is the time that really passed, which a run records of itself (the run
// record's duration, the log's stamps): a clock that lets a wait pass without waiting (a line
// a signal has cut, launch/InterruptibleLine.h) counts the wait in TickCount, so the link's
// time-outs still end, but only its real length here. Any other clock gives TickCount.
#pragma once

#include <cstdint>

namespace velunor {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint32_t TickCount() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
  virtual std::uint32_t WallTickCount() { return TickCount(); }
};

}  // namespace velunor
