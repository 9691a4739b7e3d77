#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"

namespace eng {

class TweenCore;

// Plays the scene's tweens once per frame, after the timed sequences, on the
// game clock (scaled; a tween may ask for unscaled time). A tween built during a
// frame starts counting from the next one, so its time always equals the game
// time since it was built. Finished and killed tweens are released at the end of
// the tween phase; their handles then read as inactive.
class TweenSystem : public SceneSystem, public Object {
 public:
  explicit TweenSystem(Scene& scene);
  ~TweenSystem() override;

  void AfterSequences(float dt) override;

  // Takes a built tween into play.
  Tween Add(std::unique_ptr<TweenCore> core);
  TweenSequence NewSequence();
  TweenCore* Resolve(uint32_t slot, uint32_t generation) const;

  // Kills every tween tied to target (see Tween::SetLink), inside sequences too;
  // the number killed.
  int KillTweensOf(const Object& target, bool complete = false);
  // Tweens and sequences playing on their own (not inside a sequence).
  size_t ActiveCount() const;

  // Shakes built without a seed draw theirs from the scene's "effects" stream.
  void SetSeed(uint64_t seed) { scene_.random().Stream("effects") = RandomStream(seed); }
  uint64_t NextSeed() { return scene_.random().Stream("effects").Next(); }

  Scene& scene() const { return scene_; }

 private:
  struct Slot {
    std::unique_ptr<TweenCore> core;
    uint32_t generation = 1;
  };
  void Release();
  void Free(uint32_t slot);

  Scene& scene_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> roots_;
};

}  // namespace eng
