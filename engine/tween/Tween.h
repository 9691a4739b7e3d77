#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"

namespace eng {

class TweenCore;
class TweenSystem;

// A copyable handle to a tween. It checks a generation like Ref, so it is safe to
// keep and call after the tween finished or was killed: calls then do nothing and
// the queries read as inactive. Setters return the handle for chaining:
//   eng::DOMove(transform, target, 0.5f).SetEase(eng::Ease::OutQuad).OnComplete(fn);
class Tween {
 public:
  Tween() = default;
  // Made by the tween system.
  Tween(TweenSystem& system, uint32_t slot, uint32_t generation);

  Tween& SetEase(Ease ease);
  Tween& SetEase(EaseFunction curve);
  // Seconds before the tween starts; ignored once it has started.
  Tween& SetDelay(float seconds);
  // count passes (-1: without end), each from the start again or back and forth.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  // The end value becomes an offset from the start value; ignored once started.
  Tween& SetRelative(bool relative = true);
  // true: runs on unscaled time, unaffected by the time scale.
  Tween& SetUpdate(bool unscaledTime);
  // Ties the tween to target: it dies silently with it, and KillTweensOf(target)
  // finds it.
  Tween& SetLink(const Object& target);
  // Runs after every step the tween shows, its last one included.
  Tween& OnUpdate(std::function<void()> fn);
  // Runs once when the last pass ends; never for a killed tween unless it was
  // killed with complete.
  Tween& OnComplete(std::function<void()> fn);
  Tween& Pause();
  Tween& Play();

  // With complete, jumps to the end value and runs OnComplete first. A tween
  // inside a sequence drops out of it; the sequence keeps its timing.
  void Kill(bool complete = false);

  // Still to play: neither finished nor killed, and its target still exists.
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  // Seconds played after the delay, over all passes.
  float Elapsed() const;
  // One pass, or every pass (infinite when endless).
  float Duration(bool includeLoops = false) const;

  // The tween itself, or null once it is gone; for the tween library.
  TweenCore* core() const;
  TweenSystem* system() const;

 private:
  Ref<TweenSystem> system_;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace eng
