#pragma once

#include "game/AssetPaths.h"

class AssetCatalog;

// The particle effects: what a swallowed obstacle leaves behind, the hole's
// level-up burst and the end marks' confetti. Each is a short, non-looping burst
// the object pool takes back once its first emitter has played through, except
// the confetti, which keeps falling on a reached end mark.
class EffectSet {
 public:
  static constexpr const char* kHoleLevelUp = AssetPaths::kHoleLevelUp;
  static constexpr const char* kPop = "Particles/Pop";
  static constexpr const char* kJellySplash = "Particles/Jelly Splash";
  static constexpr const char* kCrash = "Particles/Crash";
  static constexpr const char* kLeaves = "Particles/Leaves";
  static constexpr const char* kDust = "Particles/Dust";
  static constexpr const char* kExplosion = "Particles/Explosion";
  static constexpr const char* kSparkle = "Particles/Sparkle";
  static constexpr const char* kRubble = "Particles/Rubble";
  static constexpr const char* kFeathers = "Particles/Feathers";
  static constexpr const char* kConfetti = "Particles/Confetti";

  static void Build(AssetCatalog& catalog);
};
