#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"

namespace eng {

class TweenTimeline;

// What the tween system plays: a tween of one value, or a timeline of tweens.
// It holds the timing every kind shares (delay, loops, ease, callbacks) and turns
// a time into a pass and a progress through it; subclasses read their start
// values and show a progress. Game code reaches it only through a Tween handle.
//
// Start values are read when the tween starts, that is when its delay is over or
// its place in a sequence is reached, and never earlier: a move appended after
// another starts where the first one ended. End values are fixed when the tween
// is built, so whatever the game aims at is read at the call.
// Aligned to a cache line, so that the fields every frame reads share one.
class alignas(64) TweenCore {
 public:
  explicit TweenCore(float duration);
  virtual ~TweenCore() = default;
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;

  // The settings that change how long the tween plays, or that the frame would
  // otherwise look for in the callbacks themselves, go through setters: the
  // sequences holding the tween keep their own lengths and hear of a change.
  float delay() const { return delay_; }
  int loops() const { return loops_; }
  void SetDelay(float seconds);
  // count passes; -1 plays without end.
  void SetLoops(int count);
  void SetCustomEase(EaseFunction curve);
  void SetOnUpdate(std::function<void()> fn);
  void SetOnComplete(std::function<void()> fn);

  // Plays forward by dt seconds; for tweens that are not inside a sequence.
  void Advance(double dt);
  // Shows the tween at `to` seconds of its own time, delay included. Only forward
  // play runs OnComplete.
  void Goto(double to, bool forward);
  // Back to the start values of the first pass, ready to play again.
  void Rewind();
  // Lets a finished tween inside a sequence play again on the sequence's next pass.
  void Reopen() {
    complete_ = false;
    ReopenChildren();
  }
  // With complete, jumps to the end value and runs OnComplete first.
  void Kill(bool complete);

  bool killed() const { return killed_; }
  bool complete() const { return complete_; }
  bool started() const { return started_; }
  bool Active() const;
  bool Playing() const;
  bool TargetGone() const { return target.WasSet() && !target; }
  // True when this is `other` or lies inside it.
  bool IsWithin(const TweenCore* other) const;

  double position() const { return position_; }
  // Played time after the delay, over all passes.
  double Elapsed() const;
  virtual float LoopDuration() const { return duration_; }
  bool Endless() const { return loops_ < 0; }
  // Delay plus every pass; infinite for an endless tween.
  double FullDuration() const;
  virtual void CollectChildren(std::vector<TweenCore*>& /*out*/) const {}

  // Bookkeeping of the tween system.
  int64_t bornFrame = 0;
  TweenTimeline* parent = nullptr;
  // The object the tween works on: the tween dies silently with it, and
  // KillTweensOf finds the tween by it.
  Ref<const Object> target;
  // Settings, written through the handle.
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  bool unscaledTime = false;
  bool relative = false;
  bool paused = false;

 protected:
  float Eased(float t) const;
  bool Backwards(int loop) const { return loopType == LoopType::Yoyo && loop % 2 == 1; }
  // This tween plays for a different time now: every sequence it lies in forgets
  // its length.
  void TimingChanged();
  virtual void ForgetLength() {}
  // Reads the start values, once, when the tween first starts.
  virtual void Capture() {}
  // Shows progress t (0..1, linear in time) of pass `loop`.
  virtual void Render(int loop, float t, bool backwards);
  // Shows the eased share u of the way from the start to the end value.
  virtual void Apply(float /*u*/) {}
  // Puts back what the first pass starts from.
  virtual void RewindValues() { Render(0, 0.0f, false); }
  virtual void ReopenChildren() {}

 private:
  void StartIfNeeded();
  void Show(int loop, float t) { Render(loop, t, Backwards(loop)); }
  void RunCallbacks(bool reachedEnd);
  void CompleteNow();
  int CurrentLoop() const;

  struct Callbacks {
    EaseFunction ease;
    std::function<void()> update;
    std::function<void()> complete;
  };
  Callbacks& callbacks();

  // Together with the public fields above, what a playing tween reads every frame
  // fits one cache line; the callbacks, read only when they are set, live apart, and
  // a subclass's own fields follow at once.
  bool started_ = false;
  bool complete_ = false;
  bool killed_ = false;
  // Set while the tween shows itself or runs its callbacks, so a callback that
  // kills it cannot re-enter it.
  bool busy_ = false;
  bool hasCustomEase_ = false;
  bool hasOnUpdate_ = false;
  float duration_;
  double position_ = 0;
  float delay_ = 0;
  int loops_ = 1;
  std::unique_ptr<Callbacks> callbacks_;

 public:
  // Where the tween system keeps it.
  uint32_t slot = 0;
};

}  // namespace eng
