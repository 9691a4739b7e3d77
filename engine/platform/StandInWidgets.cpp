/*
 * Builds overlay rectangles in code from one shared helper, which creates the object in its
 * parent's scene and gives it a position and a size. Colour, text and a Button are then added on
 * top, and the compound pieces are made from the simple ones.
 */
#include "engine/platform/StandInWidgets.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {
GameObject* Place(Transform& parent, std::string name, Vec2 position, Vec2 size) {
  GameObject* obj = parent.gameObject().scene().CreateObject(std::move(name), &parent);
  obj->transform().SetLocalPosition({position.x, position.y, 0});
  obj->AddComponent<RectTransform>()->SetSize(size);
  return obj;
}
}  // namespace

GameObject* StandInWidgets::Box(Transform& parent, std::string name, Vec2 position, Vec2 size,
                                Color color) {
  GameObject* obj = Place(parent, std::move(name), position, size);
  obj->AddComponent<Image>()->color = color;
  return obj;
}

Text* StandInWidgets::Label(Transform& parent, std::string name, Vec2 position, Vec2 size,
                            std::string text, int fontSize, Color color) {
  GameObject* obj = Place(parent, std::move(name), position, size);
  auto* label = obj->AddComponent<Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->color = color;
  // A caption spans its whole box, so as a raycast target it could take the taps meant for the
  // Button on the box.
  label->raycastTarget = false;
  return label;
}

Button* StandInWidgets::TapBox(Transform& parent, std::string name, Vec2 position, Vec2 size,
                               Color color, std::string caption, int fontSize, Color captionColor) {
  GameObject* obj = Box(parent, std::move(name), position, size, color);
  Label(obj->transform(), "Caption", {0, 0}, size, std::move(caption), fontSize, captionColor);
  return obj->AddComponent<Button>();
}

Button* StandInWidgets::Blocker(Transform& parent, std::string name, Color color) {
  // The 1 by 1 size is a placeholder that Cover replaces before the Button is added.
  GameObject* obj = Box(parent, std::move(name), {0, 0}, {1, 1}, color);
  Cover(*obj);
  return obj->AddComponent<Button>();
}

// Uses the screen size at the time of the call, so it has to be called again when the overlay
// changes shape. On a 540 by 960 overlay the centre is (270, 480). The object must already have a
// RectTransform, as Box gives it.
void StandInWidgets::Cover(GameObject& blocker) {
  const Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  blocker.transform().SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
  blocker.GetComponent<RectTransform>()->SetSize(screen);
}

}  // namespace eng
