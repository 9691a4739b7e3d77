#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng {

class Button;
class Text;

// The few overlay pieces the stand-ins' screens are made of (a full-screen ad, a
// banner, a rating dialog), built in code because they belong to the platform and
// to no scene. Positions are the piece's centre in its parent's space.
struct StandInWidgets {
  // A rectangle of plain colour that takes taps (nothing behind it gets them).
  static GameObject* Box(Transform& parent, std::string name, Vec2 position, Vec2 size,
                         Color color);
  // A label that takes no taps; lines are split at '\n'.
  static Text* Label(Transform& parent, std::string name, Vec2 position, Vec2 size,
                     std::string text, int fontSize, Color color);
  // A box with a centred caption that is tapped as one control.
  static Button* TapBox(Transform& parent, std::string name, Vec2 position, Vec2 size, Color color,
                        std::string caption, int fontSize, Color captionColor);
  // A box that swallows every tap on it, so a modal screen's background never lets
  // a tap through to the game beneath.
  static Button* Blocker(Transform& parent, std::string name, Color color);
  // Stretches a blocker over the whole overlay, whatever its shape now.
  static void Cover(GameObject& blocker);
};

}  // namespace eng
