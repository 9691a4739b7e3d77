/*
 * Steps the stored render quality on at each click, saves it and rewrites the label from the
 * stored value, so the switch keeps no copy of its own.
 */
#include "hud/QualitySwitch.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

void QualitySwitch::Visit(eng::FieldVisitor& v) {
  v.Field("label", label);
}

void QualitySwitch::Awake() {
  if (auto* button = gameObject().GetComponent<eng::Button>())
    click_ = button->onClick.Subscribe([this] { Click(); });
}

void QualitySwitch::Click() {
  // The remainder wraps the last value round: 2 becomes 3 % 3 = 0. This needs the three values to
  // be numbered 0 to 2.
  const int next = (static_cast<int>(eng::StoredRenderQuality()) + 1) % 3;
  eng::ChooseRenderQuality(static_cast<eng::RenderQuality>(next));
  // Kept like the other switches: at once, so a crash loses no choice.
  eng::Prefs::Default().Save();
  Show();
}

const char* QualitySwitch::Name(eng::RenderQuality quality) {
  switch (quality) {
    case eng::RenderQuality::Low:
      return "LOW";
    case eng::RenderQuality::Medium:
      return "MEDIUM";
    // Leaves High to the final return, which also covers a value outside the enum.
    case eng::RenderQuality::High:
      break;
  }
  return "HIGH";
}

void QualitySwitch::Show() {
  if (eng::Text* t = label.Get()) t->text = Name(eng::StoredRenderQuality());
}

ENG_REGISTER_COMPONENT(QualitySwitch)
