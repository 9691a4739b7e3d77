/*
 * Turns drag input into smooth movement of a transform. The Translate methods all end in
 * TranslateWorld, which adds to remainingDelta; during play, Update spends a share of that store
 * each frame and clamps the resulting x to LateralBounds. SetHole supplies the hole whose ground
 * and size give those bounds, and captures the DirectionA that SetDirectionAScale later scales.
 */
#include "hole/VeerManualTranslate.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/FloatFunctions.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "hole/GroundControl.h"
#include "hole/Hole.h"

namespace {
// Takes the lower bound first, so a lane narrower than the hole holds it on the
// upper bound.
float ClampLowerFirst(float value, float lower, float upper) {
  if (value < lower) return lower;
  if (value > upper) return upper;
  return value;
}
}  // namespace

void VeerManualTranslate::Visit(eng::FieldVisitor& v) {
  v.Field("Target", Target);
  v.Field("Space", Space);
  v.Field("DirectionA", DirectionA);
  v.Field("DirectionB", DirectionB);
  v.Field("Multiplier", Multiplier);
  v.Field("Dampening", Dampening);
  v.Field("ScaleByTime", ScaleByTime);
}

void VeerManualTranslate::SetHole(Hole* hole) {
  holeObject.Reset(hole);
  startDirA = DirectionA;
  isDeath = false;
}

void VeerManualTranslate::SetDirectionAScale(float value) {
  // Scales the captured direction, not the current one, so calls do not compound: 2 and then 3
  // gives three times the start, not six.
  DirectionA = startDirA * value;
}

void VeerManualTranslate::TranslateA(float magnitude) {
  Translate(DirectionA * magnitude);
}

void VeerManualTranslate::TranslateB(float magnitude) {
  Translate(DirectionB * magnitude);
}

void VeerManualTranslate::TranslateAB(const eng::Vec2& magnitude) {
  Translate(DirectionA * magnitude.x + DirectionB * magnitude.y);
}

void VeerManualTranslate::Translate(const eng::Vec3& vector) {
  if (Space == eng::Space::Self) {
    const eng::Mat4 m = Moved().LocalToWorldMatrix();
    // The fourth component of 0 keeps the matrix's translation out, so only rotation and scale act
    // on the vector.
    TranslateWorld(eng::Vec3(m * eng::Vec4(vector, 0)));
  } else {
    TranslateWorld(vector);
  }
}

void VeerManualTranslate::TranslateWorld(const eng::Vec3& vector) {
  // A broken drag (NaN or infinite) would poison the pending movement for good.
  if (!std::isfinite(vector.x) || !std::isfinite(vector.y) || !std::isfinite(vector.z)) return;
  const eng::Vec3 v = ScaleByTime ? vector * time().deltaTime : vector;
  remainingDelta += v * Multiplier;
}

eng::Transform& VeerManualTranslate::Moved() const {
  eng::GameObject* target = Target.Get();
  return target ? target->transform() : transform();
}

bool VeerManualTranslate::LateralBounds(float& lower, float& upper) const {
  const Hole* hole = holeObject.Get();
  const GroundControl* ground = hole ? hole->GetGroundGenerator() : nullptr;
  if (!ground) return false;
  const float g = ground->GetGroundSize().x;
  const float h = hole->transform().localScale().x;
  // Half the hole's width is taken off so its rim, not its centre, stops at the edge: ground 10
  // and hole 2 give a limit of 4.
  const float limit = g / 2 - h / 2;
  const GameManager* gm = GameManager::Instance;
  const SplitMode mode = gm ? gm->splitMode : SplitMode::NONE;
  const float w = gm ? gm->splitWidth : 0.0f;
  switch (mode) {
    case SplitMode::LEFT:
      lower = -limit;
      // The lane's inner edge lies w from the middle: with w 1, hole 2 and limit 4 the centre
      // stays within -4 to -2.
      upper = -(w + h / 2);
      return true;
    case SplitMode::RIGHT:
      lower = w + h / 2;
      upper = limit;
      return true;
    case SplitMode::NONE:
      break;
  }
  lower = -limit;
  upper = limit;
  return true;
}

void VeerManualTranslate::Update() {
  const GameManager* gm = GameManager::Instance;
  if (!gm || gm->State() != GameState::PLAY || isDeath) return;
  eng::Transform& t = Moved();
  // Exponential decay makes the pace independent of frame rate: dampening 10 over 0.1 s plays
  // about 63% of the rest, in one step or two. A negative dampening plays everything at once, and
  // zero moves nothing.
  const float f = Dampening < 0 ? 1.0f : 1.0f - eng::Exp(-Dampening * time().deltaTime);
  const eng::Vec3 newDelta = remainingDelta * (1.0f - f);
  eng::Vec3 p = t.position() + (remainingDelta - newDelta);
  float lower = 0;
  float upper = 0;
  if (LateralBounds(lower, upper)) p.x = ClampLowerFirst(p.x, lower, upper);
  t.SetPosition(p);
  remainingDelta = newDelta;
}

ENG_REGISTER_COMPONENT(VeerManualTranslate)
