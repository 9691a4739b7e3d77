#pragma once

#include <functional>

#include "engine/tween/Tween.h"

namespace eng {

class TweenTimeline;

// A handle to a sequence of tweens and callbacks on one timeline, built at once
// and then played by the tween system. A tween placed in a sequence is played by
// it from then on. Placing works until the sequence starts playing; later calls,
// and tweens that are gone or already in a sequence, are ignored.
class TweenSequence : public Tween {
 public:
  TweenSequence() = default;
  // The sequence behind a handle; inert when the handle is not a sequence.
  explicit TweenSequence(const Tween& tween);

  // At the current end of the sequence.
  TweenSequence& Append(const Tween& tween);
  // Together with the tween placed last (at its start).
  TweenSequence& Join(const Tween& tween);
  TweenSequence& Insert(float atSeconds, const Tween& tween);
  TweenSequence& AppendInterval(float seconds);
  // Pushes everything placed so far later by seconds.
  TweenSequence& PrependInterval(float seconds);
  TweenSequence& AppendCallback(std::function<void()> fn);
  TweenSequence& InsertCallback(float atSeconds, std::function<void()> fn);

  // The settings of Tween, returning the sequence so placing can go on.
  TweenSequence& SetEase(Ease ease) { return Same(Tween::SetEase(ease)); }
  TweenSequence& SetEase(EaseFunction curve) { return Same(Tween::SetEase(std::move(curve))); }
  TweenSequence& SetDelay(float seconds) { return Same(Tween::SetDelay(seconds)); }
  TweenSequence& SetLoops(int count, LoopType type = LoopType::Restart) {
    return Same(Tween::SetLoops(count, type));
  }
  TweenSequence& SetUpdate(bool unscaledTime) { return Same(Tween::SetUpdate(unscaledTime)); }
  TweenSequence& SetLink(const Object& target) { return Same(Tween::SetLink(target)); }
  TweenSequence& OnUpdate(std::function<void()> fn) { return Same(Tween::OnUpdate(std::move(fn))); }
  TweenSequence& OnComplete(std::function<void()> fn) {
    return Same(Tween::OnComplete(std::move(fn)));
  }

 private:
  TweenSequence& Same(Tween&) { return *this; }
  // The timeline while it can still take entries.
  TweenTimeline* Open() const;
  // The tween behind a handle, if it may join this sequence.
  TweenCore* Adoptable(const Tween& tween, const TweenTimeline* timeline) const;
  TweenSequence& Place(const Tween& tween, double at);
};

}  // namespace eng
