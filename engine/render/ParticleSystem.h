#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace eng {

// A particle emitter on the game clock. Particles are tracked by age only (the
// renderer gives them their look): while playing it emits `rateOverTime` a second
// for `duration` seconds, then starts over if looping or stops emitting otherwise;
// each particle lives `startLifetime` seconds.
class ParticleSystem : public Component {
 public:
  struct MainModule {
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    int maxParticles = 1000;
    void Visit(FieldVisitor& v);
  };
  struct EmissionModule {
    float rateOverTime = 10.0f;
    void Visit(FieldVisitor& v);
  };

  const char* TypeName() const override { return "ParticleSystem"; }
  void Visit(FieldVisitor& v) override;
  std::optional<FieldProblem> CheckLoadedFields() const override;

  // Past these an effect file is a typo: each live particle costs memory and draw time.
  static constexpr int kMaxParticlesLimit = 100000;
  static constexpr float kMaxRateOverTime = 1e6f;

  MainModule main;
  EmissionModule emission;

  // Each acts on this system and, with withChildren, on every particle system
  // below it (inactive ones too).
  void Play(bool withChildren = true);
  // Stops emitting; the particles alive finish their lives.
  void Stop(bool withChildren = true);
  // Removes every particle alive; a playing system keeps playing.
  void Clear(bool withChildren = true);
  void Emit(int count);

  // Emitting: between Play and Stop, and for a non-looping system until its
  // duration has run out.
  bool isPlaying() const { return playing_; }
  // Playing or still showing particles.
  bool IsAlive() const { return playing_ || !ages_.empty(); }
  int particleCount() const { return static_cast<int>(ages_.size()); }
  // Seconds into the current cycle.
  float cycleTime() const { return cycleTime_; }
  // The living particles' ages, oldest first; particle i of them was the
  // (emittedCount() - particleCount() + i)-th ever emitted, which keeps a drawn
  // particle's look from jumping when older ones die.
  const std::vector<float>& ages() const { return ages_; }
  unsigned long long emittedCount() const { return emitted_; }

  void OnEnable() override;
  void Update() override;

 private:
  template <class Fn>
  void ForEach(bool withChildren, Fn fn);
  void Advance(float dt);

  bool playing_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  std::vector<float> ages_;
  unsigned long long emitted_ = 0;
};

}  // namespace eng
