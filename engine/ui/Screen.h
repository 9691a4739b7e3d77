#pragma once

namespace eng {

// The size of the drawing surface in pixels. Without a window it is a portrait
// phone screen; the window sets the real size when it opens or is resized.
class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  static int width();
  static int height();
  // Sizes below one pixel are raised to one.
  static void SetSize(int width, int height);
  static void ResetSize() { SetSize(kDefaultWidth, kDefaultHeight); }
};

}  // namespace eng
