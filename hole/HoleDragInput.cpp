/*
 * Scales each frame's sideways finger movement by the play column's width and passes it to a
 * steering component, skipping frames without movement or a target.
 */
#include "hole/HoleDragInput.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Screen.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "hole/VeerManualTranslate.h"

void HoleDragInput::Visit(eng::FieldVisitor& v) {
  v.Field("veerTouch", veerTouch);
  v.Field("unitsPerScreenWidth", unitsPerScreenWidth);
}

float HoleDragInput::Magnitude(float pixels, float screenWidth, float unitsPerScreen) {
  // A zero width would divide by zero and a negative one would reverse the steering; 108 pixels of
  // 1080 at 10 units give 1.
  if (screenWidth <= 0) return 0;
  return pixels / screenWidth * unitsPerScreen;
}

VeerManualTranslate* HoleDragInput::Steering() const {
  if (VeerManualTranslate* veer = veerTouch.Get()) return veer;
  // Looked up on every call, not cached, so a new current hole is steered from the next drag.
  const GameManager* gm = GameManager::Instance;
  const Hole* hole = gm ? gm->GetHoleObject() : nullptr;
  return hole ? hole->GetVeerTouch() : nullptr;
}

void HoleDragInput::Update() {
  const float dx = scene().System<eng::TouchInput>().deltaX();
  if (dx == 0) return;
  VeerManualTranslate* veer = Steering();
  if (!veer) return;
  veer->TranslateA(Magnitude(dx, eng::Screen::playWidth(), unitsPerScreenWidth));
}

ENG_REGISTER_COMPONENT(HoleDragInput)
