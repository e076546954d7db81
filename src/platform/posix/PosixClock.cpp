/*
 * Supplies a millisecond tick count and a sleep that signals do not shorten.
 */
#include "platform/posix/PosixClock.h"

#include <cerrno>
#include <ctime>

namespace velunor {

std::uint32_t PosixClock::TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  // Wraps to 0 after 2^32 ms, about 49.7 days; unsigned subtraction of two counts still gives the
  // elapsed time across one wrap.
  return static_cast<std::uint32_t>(ms);
}

void SleepMs(std::uint32_t ms) {
  timespec remaining{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

void PosixClock::Sleep(std::uint32_t ms) { SleepMs(ms); }

}  // namespace velunor
