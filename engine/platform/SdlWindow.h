#pragma once

#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

struct SDL_Window;

namespace eng {

struct SdlFunctions;

struct WindowSettings {
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  std::string title;
};

// The game's window with its OpenGL 3.3 core context, and the player's mouse,
// touch and keyboard turned into InputEvents. The window keeps eng::Screen at the
// overlay's space for its surface (Screen::SetSurfaceSize), so pointer positions,
// the overlay's layout and the camera's screen points all share one space.
class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // False with one line saying what failed in `error` (no display, no OpenGL 3.3
  // core context, ...).
  // The window is made hidden, so that it can appear with its first picture.
  bool Open(const WindowSettings& settings, std::string& error);
  void Show();

  struct Events {
    bool closed = false;     // the window's close button, or the system asked to quit
    bool resized = false;    // the drawable size changed
    bool focusLost = false;  // the window went to the background or was minimised
    bool focusGained = false;
  };
  // Takes the window's pending events; the player's input is appended to `input`.
  Events Poll(std::vector<InputEvent>& input);
  void Swap();

  // The drawing surface in pixels (larger than the window's size on high-DPI screens).
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }

 private:
  void UpdateSize();
  Vec2 ToOverlay(float windowX, float windowY) const;
  void Translate(const void* sdlEvent, Events& events, std::vector<InputEvent>& input);
  void ReleaseAll(std::vector<InputEvent>& input);

  const SdlFunctions* sdl_ = nullptr;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool sdlStarted_ = false;
  int windowWidth_ = 1;
  int windowHeight_ = 1;
  int drawableWidth_ = 1;
  int drawableHeight_ = 1;
  bool mouseDown_ = false;
  bool fingerDown_ = false;
  long long finger_ = 0;
  Vec2 lastPointer_{0, 0};
  std::vector<Key> heldKeys_;
};

}  // namespace eng
