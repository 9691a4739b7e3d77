/*
 * Sums the sideways drag movement in pendingX_ and moves it to deltaX_ once per Input call, so
 * drags of 3 and 4 read as 7.
 */
#include "engine/input/TouchInput.h"

#include <cmath>

namespace eng {

TouchInput::TouchInput(Scene&) {}

void TouchInput::BeginDrag() {
  dragging_ = true;
}

void TouchInput::Drag(float dx) {
  if (!dragging_ || !std::isfinite(dx)) return;
  pendingX_ += dx;
}

void TouchInput::EndDrag() {
  dragging_ = false;
}

void TouchInput::Cancel() {
  dragging_ = false;
  pendingX_ = 0;
  deltaX_ = 0;
}

void TouchInput::Input() {
  deltaX_ = pendingX_;
  pendingX_ = 0;
}

}  // namespace eng
