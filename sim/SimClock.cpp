/*
 * Moves virtual time forward, by milliseconds or up to a given microsecond.
 */
#include "sim/SimClock.h"

namespace velunor {

void SimClock::Advance(std::uint64_t ms) { elapsedUs_ += ms * 1000u; }

void SimClock::AdvanceToUs(std::uint64_t us) {
  if (us > elapsedUs_) elapsedUs_ = us;
}

}  // namespace velunor
