/*
 * Keeps a balance of unplayed time: Advance adds to it up to a cap, and TakeStep spends one step
 * per call.
 */
#include "engine/core/FixedStepClock.h"

#include <algorithm>

namespace eng {

FixedStepClock::FixedStepClock(Duration step, int maxSteps)
    : step_(step), maxBehind_(step * maxSteps), behind_(step) {}

void FixedStepClock::Advance(Duration elapsed) {
  behind_ = std::min(behind_ + elapsed, maxBehind_);
}

bool FixedStepClock::TakeStep() {
  if (behind_ < step_) return false;
  behind_ -= step_;
  return true;
}

}  // namespace eng
