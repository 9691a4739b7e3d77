/*
 * Turns a time position, delay included, into a pass and a progress, and has the subclass show it.
 * Advance goes through Goto, which captures the start values when the delay is first over,
 * renders, and then runs the callbacks. The busy_ flag turns away nested calls to Goto, while
 * killed_ ends playback for good.
 */
#include "engine/tween/TweenCore.h"

#include <cmath>
#include <limits>

#include "engine/tween/TweenTimeline.h"

namespace eng {

TweenCore::TweenCore(float duration) : duration_(duration > 0 ? duration : 0) {}

void TweenCore::Advance(double dt) {
  Goto(position_ + dt, true);
}

void TweenCore::Goto(double to, bool forward) {
  if (killed_ || busy_) return;
  if (TargetGone()) {
    killed_ = true;
    return;
  }
  // Stored even during the delay, because Advance adds to it and the wait would otherwise never
  // run out.
  position_ = to;
  if (to < delay_) return;
  busy_ = true;
  StartIfNeeded();
  const double played = to - delay_;
  const double d = LoopDuration();
  // With delay 1, passes of 2 seconds and 3 loops, to = 4.5 gives played 3.5: pass 1 at progress
  // 0.75. The end comes at played 6. A zero length counts as the end, which keeps it out of the
  // division below.
  const bool atEnd = d <= 0 || (!Endless() && played >= d * loops_);
  if (atEnd) {
    // The pass index still decides the direction: a Yoyo tween of 2 passes ends on pass 1, played
    // backwards, and so rests at its start value.
    Show(Endless() ? 0 : loops_ - 1, 1.0f);
  } else {
    // Never negative here, so dropping the fraction is the floor, without a library call.
    const int loop = static_cast<int>(played / d);
    Show(loop, static_cast<float>((played - loop * d) / d));
  }
  if (!killed_) RunCallbacks(forward && atEnd);
  busy_ = false;
}

// started_ stays set, so the next play reuses the captured start values instead of reading them
// again.
void TweenCore::Rewind() {
  position_ = 0;
  complete_ = false;
  if (!started_ || killed_) return;
  busy_ = true;
  RewindValues();
  busy_ = false;
}

void TweenCore::Kill(bool complete) {
  if (killed_) return;
  // A kill from the tween's own callback finds busy_ set, so it only marks the tween and does not
  // jump to the end.
  if (complete && !busy_ && !complete_ && !TargetGone()) CompleteNow();
  killed_ = true;
}

bool TweenCore::Active() const {
  if (killed_ || TargetGone()) return false;
  // A finished child still counts as active while its parent does, since the parent's next pass
  // may reopen it.
  return parent ? parent->Active() : !complete_;
}

bool TweenCore::Playing() const {
  if (!Active()) return false;
  return parent ? parent->Playing() : !paused;
}

bool TweenCore::IsWithin(const TweenCore* other) const {
  for (const TweenCore* c = this; c; c = c->parent)
    if (c == other) return true;
  return false;
}

double TweenCore::Elapsed() const {
  return position_ > delay_ ? position_ - delay_ : 0.0;
}

double TweenCore::FullDuration() const {
  if (Endless()) return std::numeric_limits<double>::infinity();
  return delay_ + static_cast<double>(LoopDuration()) * loops_;
}

void TweenCore::SetDelay(float seconds) {
  delay_ = seconds;
  TimingChanged();
}

void TweenCore::SetLoops(int count) {
  loops_ = count;
  TimingChanged();
}

TweenCore::Callbacks& TweenCore::callbacks() {
  if (!callbacks_) callbacks_ = std::make_unique<Callbacks>();
  return *callbacks_;
}

void TweenCore::SetCustomEase(EaseFunction curve) {
  // Clearing a curve that was never set returns here and avoids allocating the callback block.
  if (!curve && !callbacks_) return;
  callbacks().ease = std::move(curve);
  hasCustomEase_ = static_cast<bool>(callbacks_->ease);
}

void TweenCore::SetOnUpdate(std::function<void()> fn) {
  if (!fn && !callbacks_) return;
  callbacks().update = std::move(fn);
  hasOnUpdate_ = static_cast<bool>(callbacks_->update);
}

void TweenCore::SetOnComplete(std::function<void()> fn) {
  if (!fn && !callbacks_) return;
  callbacks().complete = std::move(fn);
}

void TweenCore::TimingChanged() {
  for (TweenCore* c = this; c; c = c->parent) c->ForgetLength();
}

float TweenCore::Eased(float t) const {
  return hasCustomEase_ ? callbacks_->ease(t) : ApplyEase(ease, t);
}

void TweenCore::Render(int /*loop*/, float t, bool backwards) {
  Apply(Eased(backwards ? 1.0f - t : t));
}

void TweenCore::StartIfNeeded() {
  if (started_) return;
  started_ = true;
  Capture();
}

void TweenCore::RunCallbacks(bool reachedEnd) {
  // Copies, so a callback may replace the tween's callbacks while it runs.
  if (hasOnUpdate_) {
    auto fn = callbacks_->update;
    fn();
  }
  if (!reachedEnd || complete_ || killed_) return;
  // Marked before the callback runs, so OnComplete is not repeated until Rewind or Reopen clears
  // the mark.
  complete_ = true;
  if (callbacks_ && callbacks_->complete) {
    auto fn = callbacks_->complete;
    fn();
  }
}

void TweenCore::CompleteNow() {
  busy_ = true;
  StartIfNeeded();
  // An endless tween finishes the pass it is in: with no delay and 2 second passes, position 3 is
  // pass 1, and the position moves to 4.
  const int loop = Endless() ? CurrentLoop() : loops_ - 1;
  Show(loop, 1.0f);
  position_ = delay_ + static_cast<double>(LoopDuration()) * (loop + 1);
  RunCallbacks(true);
  busy_ = false;
}

int TweenCore::CurrentLoop() const {
  const double d = LoopDuration();
  if (d <= 0 || position_ <= delay_) return 0;
  return static_cast<int>(std::floor((position_ - delay_) / d));
}

}  // namespace eng
