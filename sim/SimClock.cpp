#include "SimClock.h"

namespace velunor {

void SimClock::Advance(std::uint64_t ms) { elapsed_ += ms; }

}  // namespace velunor
