/*
 * Forwards settings and queries to the tween that the slot and generation still resolve to, looked
 * up again on each call. Once nothing resolves, the setters just return the handle and the queries
 * give false or zero.
 */
#include "engine/tween/Tween.h"

#include <limits>

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenSystem.h"

namespace eng {

Tween::Tween(TweenSystem& system, uint32_t slot, uint32_t generation)
    : system_(&system), slot_(slot), generation_(generation) {}

TweenSystem* Tween::system() const {
  return system_.Get();
}

TweenCore* Tween::core() const {
  TweenSystem* s = system_.Get();
  return s ? s->Resolve(slot_, generation_) : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenCore* c = core()) {
    c->ease = ease;
    // A custom curve takes precedence over the enum in TweenCore::Eased, so it has to be cleared
    // for the new ease to show.
    c->SetCustomEase(nullptr);
  }
  return *this;
}

Tween& Tween::SetEase(EaseFunction curve) {
  if (TweenCore* c = core()) c->SetCustomEase(std::move(curve));
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (TweenCore* c = core(); c && !c->started()) c->SetDelay(seconds > 0 ? seconds : 0);
  return *this;
}

// Zero counts as one pass, so the stored count is either -1 or at least 1, and loops_ - 1 is a
// valid last pass for a tween that ends.
Tween& Tween::SetLoops(int count, LoopType type) {
  if (TweenCore* c = core()) {
    // Inside a sequence an endless tween plays one pass, as when it was added.
    c->SetLoops(count < 0 ? (c->parent ? 1 : -1) : (count == 0 ? 1 : count));
    c->loopType = type;
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  // Tweeners such as JumpTweener read this flag in Capture, which runs once at the start, so a
  // later change would have no effect there.
  if (TweenCore* c = core(); c && !c->started()) c->relative = relative;
  return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
  if (TweenCore* c = core()) c->unscaledTime = unscaledTime;
  return *this;
}

Tween& Tween::SetLink(const Object& target) {
  if (TweenCore* c = core()) c->target.Reset(&target);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (TweenCore* c = core()) c->SetOnUpdate(std::move(fn));
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (TweenCore* c = core()) c->SetOnComplete(std::move(fn));
  return *this;
}

Tween& Tween::Pause() {
  if (TweenCore* c = core()) c->paused = true;
  return *this;
}

Tween& Tween::Play() {
  if (TweenCore* c = core()) c->paused = false;
  return *this;
}

void Tween::Kill(bool complete) {
  if (TweenCore* c = core()) c->Kill(complete);
}

bool Tween::IsActive() const {
  const TweenCore* c = core();
  return c && c->Active();
}

bool Tween::IsPlaying() const {
  const TweenCore* c = core();
  return c && c->Playing();
}

float Tween::Elapsed() const {
  const TweenCore* c = core();
  return c ? static_cast<float>(c->Elapsed()) : 0.0f;
}

// The delay is left out: a 0.5 second pass with 3 loops gives 1.5, whatever the wait before it.
float Tween::Duration(bool includeLoops) const {
  const TweenCore* c = core();
  if (!c) return 0.0f;
  if (!includeLoops) return c->LoopDuration();
  if (c->Endless()) return std::numeric_limits<float>::infinity();
  return c->LoopDuration() * static_cast<float>(c->loops());
}

}  // namespace eng
