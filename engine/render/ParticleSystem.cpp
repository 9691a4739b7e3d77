/*
 * Runs an emitter that stores particles as a list of ages. Update passes the frame time to
 * Advance, which ages and removes particles, moves the cycle on and hands whole particles to Emit;
 * the fraction left waits in emitDebt_. Play, Stop and Clear change this state through ForEach,
 * for one system or its children too.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Time.h"

namespace eng {

void ParticleSystem::MainModule::Visit(FieldVisitor& v) {
  v.Field("duration", duration);
  v.Field("loop", loop);
  v.Field("playOnAwake", playOnAwake);
  v.Field("startLifetime", startLifetime);
  v.Field("maxParticles", maxParticles);
}

void ParticleSystem::EmissionModule::Visit(FieldVisitor& v) {
  v.Field("rateOverTime", rateOverTime);
}

void ParticleSystem::Visit(FieldVisitor& v) {
  v.Field("main", main);
  v.Field("emission", emission);
}

std::optional<FieldProblem> ParticleSystem::CheckLoadedFields() const {
  if (main.duration < 0) return FieldProblem{"main.duration", "0 seconds or more"};
  if (main.startLifetime < 0) return FieldProblem{"main.startLifetime", "0 seconds or more"};
  if (main.maxParticles < 0 || main.maxParticles > kMaxParticlesLimit)
    return FieldProblem{"main.maxParticles",
                        "0 to " + std::to_string(kMaxParticlesLimit) + " particles"};
  if (emission.rateOverTime < 0 || emission.rateOverTime > kMaxRateOverTime)
    return FieldProblem{"emission.rateOverTime", "0 to 1000000 particles a second"};
  return std::nullopt;
}

template <class Fn>
void ParticleSystem::ForEach(bool withChildren, Fn fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true)) fn(*ps);
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& ps) {
    if (ps.playing_) return;
    ps.playing_ = true;
    ps.cycleTime_ = 0;
    ps.emitDebt_ = 0;
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& ps) { ps.playing_ = false; });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& ps) {
    ps.ages_.clear();
    ps.emitDebt_ = 0;
  });
}

void ParticleSystem::Emit(int count) {
  // Lowering maxParticles can leave more alive than allowed; room is then 0, which also keeps the
  // clamp bounds in order.
  const int room = std::max(0, main.maxParticles - particleCount());
  const size_t added = static_cast<size_t>(std::clamp(count, 0, room));
  // New ages go at the end and all grow alike, so the list stays oldest first.
  ages_.insert(ages_.end(), added, 0.0f);
  emitted_ += added;
}

void ParticleSystem::OnEnable() {
  // Each activation replays an effect that plays on its own, as pooled effects expect.
  if (main.playOnAwake) {
    // Play ignores a system that is still playing, so the flag is cleared to make it restart.
    playing_ = false;
    Play(false);
  }
}

void ParticleSystem::Update() {
  Advance(time().deltaTime);
}

void ParticleSystem::Advance(float dt) {
  for (float& age : ages_) age += dt;
  std::erase_if(ages_, [this](float age) { return age >= main.startLifetime; });
  if (!playing_) return;

  // Emission stops where the cycle ends; a loop carries the rest into the next cycle.
  float emitting = dt;
  cycleTime_ += dt;
  if (cycleTime_ >= main.duration) {
    if (main.loop && main.duration > 0) {
      cycleTime_ = std::fmod(cycleTime_, main.duration);
    } else {
      // Counts only the part of the frame before the end: with duration 5, a step of 0.3 from 4.9
      // reaches 5.2, so 0.1 seconds emit.
      emitting = std::max(0.0f, dt - (cycleTime_ - main.duration));
      cycleTime_ = main.duration;
      playing_ = false;
    }
  }
  emitDebt_ += emission.rateOverTime * emitting;
  // Never more than fit at once, which also keeps the count within an int.
  const float whole = std::min(std::floor(emitDebt_), static_cast<float>(main.maxParticles));
  // Only the fraction is carried over: at 10 a second, a step of 0.25 gives 2.5, so 2 are emitted
  // and 0.5 waits. Whole particles beyond the cap are dropped, not saved up.
  emitDebt_ -= std::floor(emitDebt_);
  Emit(static_cast<int>(whole));
}

ENG_REGISTER_COMPONENT(ParticleSystem)

}  // namespace eng
