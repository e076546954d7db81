/*
 * Counts scopes down and turns an operation away while one is open.
 */
#include "app/BusyDepth.h"

namespace velunor {

void BusyDepth::Leave() {
  ScopeEnding(depth_ == 1);
  if (--depth_ == 0) Idle();
}

bool RunWhenIdle(BusyDepth& busy, const std::function<void()>& operation) {
  if (busy.Busy()) return false;
  // The depth drops again even when the operation throws.
  BusyDepth::Scope scope(busy);
  operation();
  return true;
}

}  // namespace velunor
