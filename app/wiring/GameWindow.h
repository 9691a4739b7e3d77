#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/wiring/GameApp.h"
#include "engine/core/FixedStepClock.h"
#include "engine/input/InputEvent.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/OverlayRenderer.h"

// The game on screen. One call of Frame is one drawn frame: the window's input,
// as many fixed steps of the session as the wall clock has made due since the last
// frame, then the world and the overlay. Each step lasts the same game time
// whatever the machine draws, so a slow machine plays at full speed and a run in
// a window plays exactly like the same run headless. Frame never waits, so a
// browser's animation loop can call it; the desktop loop waits in between.
//
// A headless run in a window (the web page's --headless --render) draws as offscreen
// frames do instead: one step per drawn frame, whatever the wall clock, at a fixed
// quality, each frame timed up to the GPU's end of it.
class GameWindow {
 public:
  // The window's first picture, before anything is drawn: the splash's backdrop.
  static constexpr eng::Color kFirstColour{1, 1, 1, 1};

  static constexpr double kMaxFps = 60;
  // The game keeps its speed down to this many drawn frames a second, whatever its
  // step rate; a slower machine plays slower rather than falling ever further behind.
  static constexpr double kMinFullSpeedFps = 12;

  // Null with one line saying what failed (no display, no OpenGL 3.3, a shader).
  static std::unique_ptr<GameWindow> Open(const AppOptions& options, std::string& error);

  // False once the run is over: its limit reached, Esc, the window closed, or a
  // fatal error (then error() or the session's error() says which).
  bool Frame(GameSession& session);
  // Sleeps until the next step is due, drawing at most kMaxFps frames a second.
  void WaitForNextFrame() const;
  // Why the window stopped the run (the asked-for screenshot could not be saved).
  const std::string& error() const { return error_; }

 private:
  using Clock = std::chrono::steady_clock;

  explicit GameWindow(const AppOptions& options);
  // Plays the steps due, counting them in `played`; false once the run is over.
  bool PlayDueSteps(GameSession& session, Clock::time_point now, int& played);
  bool ScreenshotDue(GameSession& session) const;
  eng::gl::FrameStats Draw(GameSession& session);
  // Frames that run long lower the quality; a choice on the settings panel sets it.
  void FollowQuality(double frameMs);
  bool SaveScreenshot(const std::filesystem::path& file);
  bool TakeAskedScreenshot();
  std::filesystem::path NextScreenshotFile() const;

  AppOptions options_;
  eng::FixedStepClock steps_;
  eng::SdlWindow window_;
  eng::gl::GlRenderer renderer_;
  eng::gl::OverlayRenderer overlay_;
  eng::QualityGovernor quality_{eng::RenderQuality::High};
  std::vector<eng::InputEvent> input_;
  Clock::time_point lastFrame_;
  bool screenshotTaken_ = false;
  std::string error_;
};
