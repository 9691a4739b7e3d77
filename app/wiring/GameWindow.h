#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/wiring/GameApp.h"
#include "engine/input/InputEvent.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/OverlayRenderer.h"

// The game on screen: each frame takes the window's input, plays the session's
// frame, draws the world and then the overlay, and keeps to at most 60 frames a
// second. Game time still advances by the fixed frame time, so a run in a window
// plays exactly like the same run headless and a recording replays the same.
class GameWindow {
 public:
  static constexpr double kMaxFps = 60;

  // Null with one line saying what failed (no display, no OpenGL 3.3, a shader).
  static std::unique_ptr<GameWindow> Open(const AppOptions& options, std::string& error);

  // False once the run is over: its limit reached, Esc, the window closed, or a
  // fatal error (then error() or the session's error() says which).
  bool Frame(GameSession& session);
  // Why the window stopped the run (the asked-for screenshot could not be saved).
  const std::string& error() const { return error_; }

 private:
  explicit GameWindow(const AppOptions& options) : options_(options) {}
  eng::gl::FrameStats Draw(GameSession& session);
  bool SaveScreenshot(const std::filesystem::path& file);
  bool TakeAskedScreenshot();
  std::filesystem::path NextScreenshotFile() const;

  AppOptions options_;
  eng::SdlWindow window_;
  eng::gl::GlRenderer renderer_;
  eng::gl::OverlayRenderer overlay_;
  std::vector<eng::InputEvent> input_;
  std::chrono::steady_clock::time_point nextFrame_;
  bool screenshotTaken_ = false;
  std::string error_;
};
