#include <spdlog/spdlog.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "app/wiring/GameApp.h"
#include "app/wiring/GameWindow.h"
#include "app/wiring/Product.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/platform/AppPaths.h"
#include "engine/platform/Audio.h"
#include "engine/platform/AudioDesktop.h"
#include "engine/platform/BrowserPage.h"
#include "engine/prefs/Prefs.h"

namespace {

// What lives while the page plays: the browser calls one frame at a time, long after
// main has returned.
constexpr std::chrono::milliseconds kHeadlessSlice{12};

struct PageRun {
  explicit PageRun(const AppOptions& o) : options(o), session(o) {}
  AppOptions options;
  GameSession session;
  std::unique_ptr<GameWindow> window;
  bool drawn = false;

  bool Frame() {
    if (!window) return StepsBackToBack();
    if (!window->Frame(session)) return false;
    if (!drawn) eng::BrowserPage::FirstFrameDrawn();
    drawn = true;
    return true;
  }

  // Without a window the run plays as fast as it can, as a headless run does on the
  // desktop, handing the page back between slices so that it stays responsive.
  bool StepsBackToBack() {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < kHeadlessSlice)
      if (!session.Step()) return false;
    if (!drawn) eng::BrowserPage::FirstFrameDrawn();
    drawn = true;
    return true;
  }

  int Finish(std::string& message) {
    message = window && !window->error().empty() ? window->error() : session.error();
    if (message.empty() && options.reportJson) std::cout << session.Report().dump() << std::endl;
    session.Shutdown();
    return message.empty() ? 0 : 1;
  }
};

int Fail(int code, const std::string& message) {
  std::cerr << "hole: " << message << "\n";
  eng::BrowserPage::Ended(code, message);
  return code;
}

}  // namespace

// The game on a web page. The page's address becomes the command line (stage, seed, a
// recording to replay, autoplay), so the page plays a run exactly as the desktop does.
int main(int argc, char** argv) {
  int exitCode = 0;
  auto options = ParseAppOptions(argc, argv, exitCode);
  if (!options) return Fail(exitCode, "the page's address asks for something unknown");
  eng::AppPaths::SetAppFolder(product::kDataFolder);
  if (!eng::log::Init(options->logLevel, product::kName))
    return Fail(2, "unknown log level " + options->logLevel);
  eng::AppPaths::SetDataDir(options->dataDir.value_or(eng::BrowserPage::kDataDir));
  if (const auto problem = eng::BrowserPage::StorageProblem())
    spdlog::warn(
        "saves: the browser's storage cannot be opened ({}); progress lasts until the "
        "page closes",
        *problem);
  eng::Resources::ChooseRoot(options->assetsDir, options->executableDir, product::kSourceAssets);
  eng::Prefs::OpenDefault(eng::AppPaths::DataDir());

  auto run = std::make_shared<PageRun>(*options);
  // A headless run asked to draw draws into the page's canvas, one step a frame.
  if (!options->headless || options->render) {
    std::string error;
    run->window = GameWindow::Open(*options, error);
    if (!run->window) return Fail(1, error);
  }
  if (!options->headless) {
    std::string warning;
    if (auto audio = eng::AudioDesktop::Open(warning))
      eng::Audio::Install(std::move(audio));
    else
      spdlog::warn("audio: {}; the game stays silent", warning);
  }
  if (!run->session.Start()) return Fail(1, run->session.error());
  eng::BrowserPage::SetReport([run] { return run->session.Report().dump(); });
  eng::BrowserPage::RunFrames([run] { return run->Frame(); },
                              [run](std::string& message) { return run->Finish(message); });
  return 0;
}
