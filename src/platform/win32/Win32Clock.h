// src/platform/win32/Win32Clock.h
//
// The real clock on Windows: GetTickCount (milliseconds since start-up, wrapping after 49.7
// days, which the unsigned differences of the callers absorb) and Sleep.
#pragma once

#include "core/Clock.h"

namespace velunor {

class Win32Clock final : public Clock {
 public:
  std::uint32_t TickCount() override;
  void Sleep(std::uint32_t ms) override;
};

}  // namespace velunor
