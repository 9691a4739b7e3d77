/*
 * Places tweens, gaps and callbacks on a timeline reached through the handle. Placing calls go
 * through Open, which yields null once the timeline has begun, and tweens must also pass Adoptable
 * before they are added.
 */
#include "engine/tween/TweenSequence.h"

#include "engine/tween/TweenTimeline.h"

namespace eng {

// A handle to anything but a timeline is replaced by an empty one, so later calls on it do
// nothing.
TweenSequence::TweenSequence(const Tween& tween)
    : Tween(dynamic_cast<TweenTimeline*>(tween.core()) ? tween : Tween()) {}

TweenSequence& TweenSequence::Append(const Tween& tween) {
  TweenTimeline* t = Open();
  return t ? Place(tween, t->LoopDuration()) : *this;
}

TweenSequence& TweenSequence::Join(const Tween& tween) {
  TweenTimeline* t = Open();
  return t ? Place(tween, t->lastStart()) : *this;
}

TweenSequence& TweenSequence::Insert(float atSeconds, const Tween& tween) {
  return Place(tween, atSeconds > 0 ? atSeconds : 0.0);
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  if (TweenTimeline* t = Open()) t->AddInterval(seconds);
  return *this;
}

TweenSequence& TweenSequence::PrependInterval(float seconds) {
  if (TweenTimeline* t = Open()) t->Prepend(seconds);
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> fn) {
  if (TweenTimeline* t = Open()) t->AddCallback(std::move(fn), t->LoopDuration());
  return *this;
}

TweenSequence& TweenSequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (TweenTimeline* t = Open()) t->AddCallback(std::move(fn), atSeconds > 0 ? atSeconds : 0.0);
  return *this;
}

TweenTimeline* TweenSequence::Open() const {
  auto* t = dynamic_cast<TweenTimeline*>(core());
  // The position is checked as well as started(), because a timeline still waiting out its delay
  // has moved on without having started.
  return t && t->Active() && !t->started() && t->position() <= 0 ? t : nullptr;
}

TweenCore* TweenSequence::Adoptable(const Tween& tween, const TweenTimeline* timeline) const {
  TweenCore* c = tween.core();
  if (!c || tween.system() != system() || c->parent || !c->Active()) return nullptr;
  // Refuses the timeline itself and any sequence that contains it, since adding those would close
  // a loop in the parent chain.
  return timeline->IsWithin(c) ? nullptr : c;
}

TweenSequence& TweenSequence::Place(const Tween& tween, double at) {
  TweenTimeline* t = Open();
  if (!t) return *this;
  if (TweenCore* c = Adoptable(tween, t)) t->Add(c, at);
  return *this;
}

}  // namespace eng
