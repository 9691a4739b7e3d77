/*
 * Carries out the parts of a component that need its scene: the clock, switching on and off, and
 * timed sequences.
 */
#include "engine/core/Component.h"

#include "engine/core/Scene.h"

namespace eng {

Component::~Component() = default;

const Time& Component::time() const {
  return scene().time();
}

void Component::FixedUpdate() {
  // Only a type without its own override gets here, so the bit is set by the first call.
  missingHooks_ |= Scene::kNoFixedUpdate;
}

void Component::Update() {
  missingHooks_ |= Scene::kNoUpdate;
}

void Component::LateUpdate() {
  missingHooks_ |= Scene::kNoLateUpdate;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before Awake or on an inactive object only the flag changes; GameObject's activation pass
  // reads it later and calls OnEnable then.
  if (!owner_ || !owner_->activeInHierarchy() || !awoken_) return;
  if (enabled && !enabledCalled_) {
    enabledCalled_ = true;
    OnEnable();
    scene().QueueStart(this);
  } else if (!enabled && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

SequenceHandle Component::StartSequence(Sequence seq) {
  // Like the engine this mirrors, an inactive object cannot start sequences.
  if (!owner_ || !owner_->activeInHierarchy() || destroyed()) return {};
  return scene().sequences().Start(this, std::move(seq));
}

void Component::StopSequence(SequenceHandle& handle) {
  if (handle) scene().sequences().Stop(handle.id);
  handle = {};
}

void Component::StopAllSequences() {
  scene().sequences().StopAllOf(this);
}

bool Component::IsRunning(const SequenceHandle& handle) const {
  return handle && scene().sequences().IsRunning(handle.id);
}

namespace {
// Taking fn by value keeps it in the coroutine's frame through the wait; a reference would dangle
// once Invoke had returned.
Sequence DelayedCall(std::function<void()> fn, float seconds) {
  co_await WaitSeconds{seconds};
  fn();
}
}  // namespace

SequenceHandle Component::Invoke(std::function<void()> fn, float seconds) {
  return StartSequence(DelayedCall(std::move(fn), seconds));
}

}  // namespace eng
