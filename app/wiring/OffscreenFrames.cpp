/*
 * Plays a session and draws each step into an offscreen surface, timing it and saving at most one
 * screenshot. Create sets up the context, the renderers and the screen size; Frame is then called
 * until it returns false, and Finish comes last. A failed save during the run ends it, and
 * shotError_ carries the reason to Finish.
 */
#include "app/wiring/OffscreenFrames.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "app/wiring/GameApp.h"
#include "engine/core/Scene.h"
#include "engine/ui/Screen.h"

std::unique_ptr<OffscreenFrames> OffscreenFrames::Create(const Options& options,
                                                         std::string& error) {
  // The constructor is private, so make_unique could not call it.
  std::unique_ptr<OffscreenFrames> f(new OffscreenFrames(options));
  // The context comes first because the renderers' OpenGL set-up needs one.
  f->context_ = eng::gl::EglContext::Create(options.width, options.height, error);
  if (!f->context_) return nullptr;
  if (!f->renderer_.Init(error) || !f->overlay_.Init(error)) return nullptr;
  f->renderer_.SetQuality(kHeadlessQuality);
  // The overlay and the camera's screen conversions lay out for this surface.
  eng::Screen::SetSurfaceSize(options.width, options.height);
  return f;
}

bool OffscreenFrames::Frame(GameSession& session) {
  // Taken before Step, so the time covers the game's step and the drawing up to the GPU's end, but
  // not a screenshot.
  const auto start = std::chrono::steady_clock::now();
  if (!session.Step()) return false;
  context_->Bind();
  eng::gl::FrameStats stats = renderer_.Render(session.scene(), options_.width, options_.height);
  stats.drawCalls += overlay_.Draw(session.scene(), options_.width, options_.height);
  context_->Finish();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  session.RecordRender(stats.drawCalls, stats.triangles, start, ms);
  // The small slack lets a time that rounding left just short still count: 2.9999999999 passes for
  // 3.
  if (options_.screenshot && options_.screenshotAt && !shotTaken_ &&
      session.gameSeconds() >= *options_.screenshotAt - 1e-9) {
    // Set before saving, so a failed save is not tried again.
    shotTaken_ = true;
    if (!Save(shotError_)) return false;
  }
  return true;
}

bool OffscreenFrames::Save(std::string& error) {
  const auto pixels = renderer_.ReadPixels(options_.width, options_.height);
  if (!eng::gl::WritePng(*options_.screenshot, options_.width, options_.height, pixels, error))
    return false;
  spdlog::info("screenshot: {} ({}x{})", options_.screenshot->string(), options_.width,
               options_.height);
  return true;
}

bool OffscreenFrames::Finish(std::string& error) {
  // Asked before shotTaken_, which is also true after a failed save and would report success.
  if (!shotError_.empty()) {
    error = shotError_;
    return false;
  }
  if (!options_.screenshot) return true;
  if (shotTaken_) return true;
  if (options_.screenshotAt)
    spdlog::warn("screenshot: the run ended before {} s; the last frame is written",
                 *options_.screenshotAt);
  return Save(error);
}
