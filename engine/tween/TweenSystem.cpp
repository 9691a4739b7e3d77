/*
 * Owns every tween in a slot table and plays the ones listed in roots_ once per frame. Add fills a
 * slot and returns a handle carrying its generation, which Resolve checks on later use.
 * AfterSequences advances the roots and then calls Release, which frees the ended ones and drops
 * those a sequence has taken over.
 */
#include "engine/tween/TweenSystem.h"

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenTimeline.h"

namespace eng {

TweenSystem::TweenSystem(Scene& scene) : scene_(scene) {}

TweenSystem::~TweenSystem() = default;

void TweenSystem::AfterSequences(float dt) {
  const Time& time = scene_.time();
  // Tweens added by callbacks during this pass wait for the next frame.
  const size_t count = roots_.size();
  // Callbacks may add tweens and grow both vectors, so entries are reached by index; the core
  // itself stays put on the heap.
  for (size_t i = 0; i < count; ++i) {
    TweenCore* c = slots_[roots_[i]].core.get();
    if (c->parent || c->paused || c->bornFrame == time.frameCount) continue;
    if (c->killed() || c->complete()) continue;
    c->Advance(c->unscaledTime ? time.unscaledDeltaTime : dt);
  }
  // Freeing waits until the loop is over, so no core is destroyed while it is advancing.
  Release();
}

Tween TweenSystem::Add(std::unique_ptr<TweenCore> core) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  core->slot = index;
  core->bornFrame = scene_.time().frameCount;
  slots_[index].core = std::move(core);
  roots_.push_back(index);
  return Tween(*this, index, slots_[index].generation);
}

TweenSequence TweenSystem::NewSequence() {
  return TweenSequence(Add(std::make_unique<TweenTimeline>()));
}

TweenCore* TweenSystem::Resolve(uint32_t slot, uint32_t generation) const {
  // Generations start at 1 and skip 0, so a default handle (slot 0, generation 0) never matches.
  if (slot >= slots_.size() || slots_[slot].generation != generation) return nullptr;
  return slots_[slot].core.get();
}

int TweenSystem::KillTweensOf(const Object& target, bool complete) {
  int killed = 0;
  // By index: completing a tween may run callbacks that build new ones.
  for (size_t i = 0; i < slots_.size(); ++i) {
    TweenCore* c = slots_[i].core.get();
    // Free slots hold no core, and tweens already killed are not counted again.
    if (!c || c->killed() || c->target.Get() != &target) continue;
    c->Kill(complete);
    ++killed;
  }
  return killed;
}

size_t TweenSystem::ActiveCount() const {
  size_t n = 0;
  for (uint32_t index : roots_) {
    const TweenCore* c = slots_[index].core.get();
    if (!c->parent && c->Active()) ++n;
  }
  return n;
}

void TweenSystem::Release() {
  size_t kept = 0;
  for (uint32_t index : roots_) {
    TweenCore* c = slots_[index].core.get();
    // Gone with its sequence, or played by one now.
    if (!c || c->parent) continue;
    if (c->killed() || c->complete() || c->TargetGone()) {
      Free(index);
      continue;
    }
    // Compacts in place, keeping the order in which the tweens play.
    roots_[kept++] = index;
  }
  roots_.resize(kept);
}

void TweenSystem::Free(uint32_t slot) {
  std::vector<TweenCore*> children;
  slots_[slot].core->CollectChildren(children);
  // A sequence takes its children with it, nested ones too. Their entries in roots_ may still
  // follow, which is why Release checks for a missing core.
  for (TweenCore* child : children) Free(child->slot);
  slots_[slot].core.reset();
  // The new generation makes old handles stale before the slot is reused.
  if (++slots_[slot].generation == 0) slots_[slot].generation = 1;
  freeSlots_.push_back(slot);
}

}  // namespace eng
