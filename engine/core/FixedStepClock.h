#pragma once

#include <chrono>

namespace eng {

// Turns wall time into steps of a fixed length: each drawn frame takes the steps
// the wall clock has made due since the last one, several when drawing fell
// behind, so the game keeps its speed however fast the machine draws. A debt of
// more than `maxSteps` steps is let go: a machine too slow even for that plays
// slower instead of falling ever further behind.
class FixedStepClock {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // The first frame finds one step due.
  FixedStepClock(Duration step, int maxSteps);

  // Adds the wall time since the last frame began.
  void Advance(Duration elapsed);
  // True, and the step counted as played, while another step is due.
  bool TakeStep();
  // Wall time until the next step is due; zero or less when one is due now.
  Duration UntilNextStep() const { return step_ - behind_; }

 private:
  Duration step_;
  Duration maxBehind_;
  Duration behind_;
};

}  // namespace eng
