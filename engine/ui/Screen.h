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
  // The overlay is laid out for the default size. For a drawing surface of
  // another size it is scaled uniformly so that whole layout fits, and the spare
  // room on the longer side widens the overlay's space instead of stretching it:
  // this sets that space and returns the surface pixels per overlay pixel.
  static float SetSurfaceSize(int widthPx, int heightPx);
  // The width of the play column: the whole width on a portrait screen, the
  // reference layout's width centred on a wider one, where the scene fills the
  // sides. Drags are measured against it, so a swipe steers alike on every shape.
  static float playWidth();
  static void ResetSize() { SetSize(kDefaultWidth, kDefaultHeight); }
  // Overlay pixels along the bottom edge that a platform view (an ad banner) takes:
  // anchored elements lay out in the space above it.
  static float bottomInset();
  static void SetBottomInset(float pixels);
};

}  // namespace eng
