/*
 * Forwards the tick count and the sleep straight to the Windows calls, keeping no state.
 */
#include "platform/win32/Win32Clock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace velunor {

std::uint32_t Win32Clock::TickCount() { return static_cast<std::uint32_t>(::GetTickCount()); }

void Win32Clock::Sleep(std::uint32_t ms) { ::Sleep(ms); }

}  // namespace velunor
