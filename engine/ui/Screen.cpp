/*
 * Keeps the overlay's size and bottom inset in atomics and fits the reference layout to a drawing
 * surface.
 */
#include "engine/ui/Screen.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace eng {

namespace {
std::atomic<int> g_width{Screen::kDefaultWidth};
std::atomic<int> g_height{Screen::kDefaultHeight};
std::atomic<float> g_bottomInset{0};
}  // namespace

int Screen::width() {
  return g_width;
}
int Screen::height() {
  return g_height;
}

float Screen::playWidth() {
  constexpr float kAspect = static_cast<float>(kDefaultWidth) / kDefaultHeight;
  // A space of 2400 x 1920 gives min(2400, 1080) = 1080.
  return std::min(static_cast<float>(g_width), static_cast<float>(g_height) * kAspect);
}

float Screen::SetSurfaceSize(int widthPx, int heightPx) {
  const float w = static_cast<float>(std::max(1, widthPx));
  const float h = static_cast<float>(std::max(1, heightPx));
  // The tighter side sets the scale: 540 x 1200 gives min(0.5, 0.625) = 0.5, hence a space of 1080
  // x 2400.
  const float scale = std::min(w / kDefaultWidth, h / kDefaultHeight);
  SetSize(static_cast<int>(std::lround(w / scale)), static_cast<int>(std::lround(h / scale)));
  return scale;
}

float Screen::bottomInset() {
  return g_bottomInset;
}

void Screen::SetBottomInset(float pixels) {
  g_bottomInset = std::max(0.0f, pixels);
}

void Screen::SetSize(int width, int height) {
  g_width = std::max(1, width);
  g_height = std::max(1, height);
}

}  // namespace eng
