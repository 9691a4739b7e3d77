#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/render/RenderQuality.h"

namespace eng {
class Text;
}

// The settings panel's picture-quality switch: each tap moves it on to the next of
// Low, Medium and High (from High back to Low), and its label names the one in use.
// The choice is kept at once; the window draws with it from its next frame.
class QualitySwitch : public eng::Component {
 public:
  const char* TypeName() const override { return "QualitySwitch"; }
  void Visit(eng::FieldVisitor& v) override;
  void Awake() override;
  // The window may have lowered the quality since the panel was last open.
  void OnEnable() override { Show(); }

  void Click();
  static const char* Name(eng::RenderQuality quality);

  eng::Ref<eng::Text> label;

 private:
  void Show();

  eng::Subscription click_;
};
