/*
 * Builds the particle effect templates and adds them to the catalog. Each effect is written as a
 * list of emitters; Burst makes the first one the root node and hangs the others beneath it as
 * direct children, with Particles supplying the settings of each.
 */
#include "app/stage-gen/EffectSet.h"

#include <initializer_list>
#include <string>

#include "app/stage-gen/AssetCatalog.h"

namespace {

// Filled by position in the lists below, so the field order matters. {"Ring", 0.4f, 0.6f, 30, 12}
// emits 30 a second for 0.4 seconds, which is 12 particles and just meets its cap.
struct Emitter {
  const char* name;
  float duration;
  float lifetime;
  float rate;
  int maxParticles;
};

eng::Json Particles(const Emitter& e, bool loop) {
  eng::Json main = {{"duration", e.duration},
                    {"loop", loop},
                    {"playOnAwake", true},
                    {"startLifetime", e.lifetime},
                    {"maxParticles", e.maxParticles}};
  return {{"main", main}, {"emission", {{"rateOverTime", e.rate}}}};
}

// The first emitter is the root's: its duration is how long the pool lends the effect.
TemplateNode Burst(std::initializer_list<Emitter> emitters, bool loop = false) {
  // The list must not be empty, as its first entry is read at once. The loop flag applies to the
  // whole effect, children included.
  auto it = emitters.begin();
  TemplateNode root(it->name);
  root.Add("ParticleSystem", Particles(*it, loop));
  for (++it; it != emitters.end(); ++it) {
    TemplateNode sub(it->name);
    sub.Add("ParticleSystem", Particles(*it, loop));
    root.Child(std::move(sub));
  }
  return root;
}

}  // namespace

void EffectSet::Build(AssetCatalog& c) {
  c.AddTemplate(kHoleLevelUp, Burst({{"Hole Level Up", 1.2f, 0.9f, 60, 80},
                                     {"Ring", 0.4f, 0.6f, 30, 12},
                                     {"Stars", 1.0f, 1.2f, 24, 24}}));
  c.AddTemplate(kPop, Burst({{"Pop", 0.5f, 0.5f, 40, 20}}));
  c.AddTemplate(kJellySplash,
                Burst({{"Jelly Splash", 0.6f, 0.6f, 50, 30}, {"Drops", 0.3f, 0.8f, 30, 10}}));
  c.AddTemplate(kCrash, Burst({{"Crash", 0.8f, 0.7f, 45, 36}, {"Bolts", 0.4f, 0.9f, 20, 8}}));
  c.AddTemplate(kLeaves, Burst({{"Leaves", 1.0f, 1.1f, 30, 30}}));
  c.AddTemplate(kDust, Burst({{"Dust", 1.2f, 1.0f, 60, 70}, {"Debris", 0.6f, 0.9f, 30, 18}}));
  c.AddTemplate(kExplosion, Burst({{"Explosion", 0.9f, 0.6f, 90, 60},
                                   {"Smoke", 1.0f, 1.2f, 30, 30},
                                   {"Flash", 0.2f, 0.2f, 20, 4}}));
  c.AddTemplate(kSparkle, Burst({{"Sparkle", 0.5f, 0.6f, 30, 15}}));
  c.AddTemplate(kRubble, Burst({{"Rubble", 1.0f, 0.9f, 50, 50}}));
  c.AddTemplate(kFeathers, Burst({{"Feathers", 0.8f, 1.0f, 25, 20}}));
  // Loops until stopped: 40 a second living 1.5 seconds keeps 60 in the air, which equals the cap.
  c.AddTemplate(kConfetti, Burst({{"Confetti", 2.0f, 1.5f, 40, 60}}, true));
}
