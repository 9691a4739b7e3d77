/*
 * Plays the animator state that a set trigger asks for, then poses the first child from the
 * resulting state. Ready sets an angle from the time in that state; Roll adds a turn from the
 * distance moved since the last frame. Start must run first, because it supplies the animator, the
 * child and the first position to measure from.
 */
#include "course/StonePose.h"

#include <numbers>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FloatFunctions.h"
#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"

namespace {
constexpr float kRockDegrees = 6;
constexpr float kRockPerSecond = 2.5f;
}  // namespace

void StonePose::Start() {
  animator_ = gameObject().GetComponent<eng::Animator>();
  rock_ = transform().GetChild(0);
  lastPosition_ = transform().position();
}

void StonePose::Update() {
  if (!animator_ || !rock_ || !animator_->enabled()) return;
  // A trigger is taken once, as a state machine's transition would take it.
  for (const char* trigger : {"Stone", "Hit"}) {
    // With both triggers set in one frame, "Hit" is played last, so the rock rolls.
    if (!animator_->IsTriggerSet(trigger)) continue;
    animator_->ResetTrigger(trigger);
    animator_->Play(trigger[0] == 'S' ? kReady : kRoll);
  }
  const std::string& state = animator_->currentState();
  const eng::Vec3 now = transform().position();
  if (state == kReady) {
    const float t = animator_->GetCurrentStateInfo().timeInState;
    const float a = kRockDegrees * eng::Sin(2 * std::numbers::pi_v<float> * kRockPerSecond * t);
    rock_->SetLocalEulerAngles({0, 0, a});
  } else if (state == kRoll) {
    const eng::Vec3 moved{now.x - lastPosition_.x, 0, now.z - lastPosition_.z};
    const float distance = glm::length(moved);
    // The x scale is taken as the diameter: at scale 2 the radius is 1, and 0.5 of travel turns
    // the rock 0.5 radians.
    const float radius = 0.5f * rock_->lossyScale().x;
    if (distance > 1e-5f && radius > 0) {
      const eng::Vec3 axis = glm::normalize(glm::cross(eng::kUp, moved / distance));
      rock_->SetRotation(eng::AngleAxis(distance / radius, axis) * rock_->rotation());
    }
  }
  lastPosition_ = now;
}

ENG_REGISTER_COMPONENT(StonePose)
