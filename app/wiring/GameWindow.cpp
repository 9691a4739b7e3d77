#include "app/wiring/GameWindow.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <thread>

#include "app/wiring/InputRouter.h"
#include "app/wiring/Product.h"
#include "engine/core/Scene.h"
#include "engine/input/InputQueue.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/gl/ClearFrame.h"

namespace fs = std::filesystem;

namespace {
std::chrono::steady_clock::duration Seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(s));
}
}  // namespace

GameWindow::GameWindow(const AppOptions& options)
    : options_(options),
      steps_(Seconds(1.0 / options.fps),
             std::max(1, static_cast<int>(std::lround(options.fps / kMinFullSpeedFps)))) {}

std::unique_ptr<GameWindow> GameWindow::Open(const AppOptions& options, std::string& error) {
  std::unique_ptr<GameWindow> w(new GameWindow(options));
  eng::WindowSettings settings;
  settings.title = product::kName;
  settings.width = options.windowWidth;
  settings.height = options.windowHeight;
  settings.fullscreen = options.fullscreen;
  settings.vsync = options.vsync;
  if (!w->window_.Open(settings, error)) return nullptr;
  // Compiling the shaders and loading the first scene take a moment, which the
  // player would otherwise spend looking at a black window.
  w->window_.Show();
  eng::gl::ClearFrame(w->window_.drawableWidth(), w->window_.drawableHeight(), kFirstColour);
  w->window_.Swap();
  if (!w->renderer_.Init(error) || !w->overlay_.Init(error)) return nullptr;
  // A headless run drawn on screen (a web page's counterpart of offscreen frames)
  // draws as those do, so the two can be timed against each other.
  w->quality_ = options.headless
                    ? eng::QualityGovernor(kHeadlessQuality)
                    : eng::QualityGovernor(eng::StoredRenderQuality(), eng::RenderQualityChosen());
  w->renderer_.SetQuality(w->quality_.quality());
  w->lastFrame_ = Clock::now();
  return w;
}

bool GameWindow::Frame(GameSession& session) {
  const auto start = Clock::now();
  input_.clear();
  const eng::SdlWindow::Events events = window_.Poll(input_);
  auto& queue = session.scene().System<eng::InputQueue>();
  for (const eng::InputEvent& e : input_) queue.Push(e);
  if (events.focusLost) {
    // Whatever happens to the window next, the player's progress is already on disk.
    eng::Prefs::Default().Save();
    session.scene().SendApplicationFocus(false);
  }
  if (events.focusGained) session.scene().SendApplicationFocus(true);
  if (events.closed) return false;
  int played = 0;
  if (!PlayDueSteps(session, start, played)) {
    // The run's last frame, drawn again for the picture asked for at the end.
    if (options_.screenshot && !screenshotTaken_) {
      Draw(session);
      TakeAskedScreenshot();
    }
    return false;
  }
  // Nothing has changed since the last picture.
  if (played == 0) return true;
  const eng::gl::FrameStats drawn = Draw(session);
  if (options_.headless) renderer_.Finish();
  const auto drawnAt = Clock::now();
  if (ScreenshotDue(session) && !TakeAskedScreenshot()) return false;
  if (session.input().TakeScreenshotRequest()) SaveScreenshot(NextScreenshotFile());
  const auto swapStart = Clock::now();
  window_.Swap();
  // The frame as the player waits for it: input, steps, drawing and the swap, where
  // a software rasteriser does much of its work. Saving a screenshot is left out.
  const auto work = (drawnAt - start) + (Clock::now() - swapStart);
  const double ms = std::chrono::duration<double, std::milli>(work).count();
  session.RecordRender(drawn.drawCalls, drawn.triangles, start, ms);
  if (!options_.headless) FollowQuality(ms);
  return true;
}

void GameWindow::FollowQuality(double frameMs) {
  // A quality the player has just chosen is drawn from the next frame on, and the
  // long frames are judged afresh from it.
  const eng::RenderQuality chosen = eng::StoredRenderQuality();
  if (chosen != quality_.quality()) {
    quality_ = eng::QualityGovernor(chosen, eng::RenderQualityChosen());
    renderer_.SetQuality(chosen);
    return;
  }
  // Frames that run long cost the picture its dearest parts, for this run and the next.
  if (!quality_.AddFrame(frameMs)) return;
  renderer_.SetQuality(quality_.quality());
  eng::StoreRenderQuality(quality_.quality());
  spdlog::info("frames run long: the picture's quality is lowered to {} of 2",
               static_cast<int>(quality_.quality()));
}

bool GameWindow::PlayDueSteps(GameSession& session, Clock::time_point now, int& played) {
  steps_.Advance(now - lastFrame_);
  lastFrame_ = now;
  played = 0;
  if (options_.headless) {
    played = 1;
    return session.Step();
  }
  while (steps_.TakeStep()) {
    ++played;
    if (!session.Step()) return false;
    // The asked-for moment is drawn as it is, not a few steps later.
    if (ScreenshotDue(session)) break;
  }
  return true;
}

void GameWindow::WaitForNextFrame() const {
  std::this_thread::sleep_until(
      std::max(lastFrame_ + steps_.UntilNextStep(), lastFrame_ + Seconds(1.0 / kMaxFps)));
}

bool GameWindow::ScreenshotDue(GameSession& session) const {
  return options_.screenshot && options_.screenshotAt && !screenshotTaken_ &&
         session.gameSeconds() >= *options_.screenshotAt - 1e-9;
}

eng::gl::FrameStats GameWindow::Draw(GameSession& session) {
  const int w = window_.drawableWidth(), h = window_.drawableHeight();
  eng::gl::FrameStats stats = renderer_.Render(session.scene(), w, h);
  stats.drawCalls += overlay_.Draw(session.scene(), w, h);
  return stats;
}

bool GameWindow::TakeAskedScreenshot() {
  // Set before saving, so a failed save is not tried again.
  screenshotTaken_ = true;
  if (SaveScreenshot(*options_.screenshot)) return true;
  error_ = "cannot save the screenshot " + options_.screenshot->string();
  return false;
}

bool GameWindow::SaveScreenshot(const fs::path& file) {
  const int w = window_.drawableWidth(), h = window_.drawableHeight();
  std::string error;
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (!eng::gl::WritePng(file, w, h, renderer_.ReadPixels(w, h), error)) {
    spdlog::error("screenshot: {}", error);
    return false;
  }
  spdlog::info("screenshot: {} ({}x{})", file.string(), w, h);
  return true;
}

fs::path GameWindow::NextScreenshotFile() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  fs::path base = eng::AppPaths::DataDir() / "screenshots" / (std::string("hole-") + stamp);
  fs::path file = base.string() + ".png";
  // A second picture within the same second gets "-2", the next "-3", so existing files are kept.
  for (int i = 2; fs::exists(file); ++i) file = base.string() + "-" + std::to_string(i) + ".png";
  return file;
}
