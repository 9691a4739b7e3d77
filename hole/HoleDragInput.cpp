#include "hole/HoleDragInput.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Screen.h"
#include "hole/VeerManualTranslate.h"

void HoleDragInput::Visit(eng::FieldVisitor& v) {
  v.Field("veerTouch", veerTouch);
  v.Field("unitsPerScreenWidth", unitsPerScreenWidth);
}

float HoleDragInput::Magnitude(float pixels, int screenWidth, float unitsPerScreen) {
  if (screenWidth <= 0) return 0;
  return pixels / static_cast<float>(screenWidth) * unitsPerScreen;
}

void HoleDragInput::Update() {
  const float dx = scene().System<eng::TouchInput>().deltaX();
  VeerManualTranslate* veer = veerTouch.Get();
  if (dx == 0 || !veer) return;
  veer->TranslateA(Magnitude(dx, eng::Screen::width(), unitsPerScreenWidth));
}

HOLE_REGISTER_COMPONENT(HoleDragInput)
