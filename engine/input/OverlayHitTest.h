#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Canvas;
class Scene;
class Selectable;

// The active screen canvases of the scene in the order they are drawn: lower
// sorting orders first, ties in hierarchy order. A canvas inside another is drawn
// as part of its outer one. The overlay's drawing and its taps share this order, so
// what is seen on top is what takes the tap.
std::vector<Canvas*> ScreenCanvasesInDrawOrder(Scene& scene);
// The active canvases standing in the scene, in hierarchy order. As on the screen, a
// canvas inside another belongs to its outer one: a sign taken from the road into
// the overlay is drawn with the overlay.
std::vector<Canvas*> WorldCanvases(Scene& scene);

struct OverlayHit {
  Selectable* control = nullptr;  // the button or toggle under the point, if any
  bool interactable = false;      // whether it may act now
  // Whether an element of the overlay took the tap, a control or not: an open
  // panel's background takes every tap inside it, so none reaches the road.
  bool taken = false;
};

// The button or toggle a tap at `point` (overlay pixels) lands on: the topmost
// element under the point that takes taps decides, and a control's labels and
// icons are part of it. Pictures that only decorate are marked to take no taps. Canvas groups that
// block no taps let them through; a control that is locked (its own flag or a group's) still takes
// the tap, so a press on it never reaches the road beneath.
OverlayHit ControlAt(Scene& scene, Vec2 point);

}  // namespace eng
