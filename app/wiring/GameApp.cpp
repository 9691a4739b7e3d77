#include "app/wiring/GameApp.h"

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <thread>

#include "app/wiring/AutoPlayer.h"
#include "app/wiring/CommandLineChecks.h"
#include "app/wiring/GameWindow.h"
#include "app/wiring/InputRecorder.h"
#include "app/wiring/InputReplay.h"
#include "app/wiring/InputRouter.h"
#include "app/wiring/OffscreenFrames.h"
#include "app/wiring/Product.h"
#include "app/wiring/PublisherRecorder.h"
#include "app/wiring/RunRecorder.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputQueue.h"
#include "engine/log/Log.h"
#include "engine/net/HttpSystem.h"
#include "engine/platform/AppPaths.h"
#include "engine/platform/Audio.h"
#include "engine/platform/AudioDesktop.h"
#include "engine/platform/DesktopSdks.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Screen.h"
#include "game/AssetPaths.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hole/Hole.h"
#include "publisher/Tidemark.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kGameScene = "Game";
constexpr const char* kSplashScene = "Startup";
constexpr const char* kPublisherPrefab = "Prefabs/Publisher";
}  // namespace

std::optional<AppOptions> ParseAppOptions(int argc, char** argv, int& exitCode) {
  AppOptions o;
  CLI::App app{"hole: steer the hole, swallow what fits, grow through three levels."};
  app.add_flag("--headless", o.headless, "Run without a window, frames back to back");
  app.add_option("--frames", o.frames, "Stop after this many frames")
      ->check(cli_checks::WholeNumberAtLeast(1));
  app.add_option("--seconds", o.seconds, "Stop after this much game time")
      ->check(cli_checks::NumberAbove(0));
  app.add_option("--fps", o.fps, "Frame rate; headless frames last 1/fps seconds")
      ->check(cli_checks::NumberFrom(1, 1000));
  app.add_option("--stage", o.stage, "Stage number to play")
      ->check(cli_checks::WholeNumberFrom(1, std::numeric_limits<int>::max()));
  app.add_option("--data", o.dataDir, "Folder for saved progress and logs");
  app.add_option("--assets", o.assetsDir, "Asset folder")->check(CLI::ExistingDirectory);
  app.add_option("--seed", o.seed, "Seed for everything random");
  app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  std::string report;
  app.add_option("--report", report, "Print a report at exit")->check(CLI::IsMember({"json"}));
  auto* autoplay =
      app.add_flag("--autoplay", o.autoplay, "Let the built-in player start and steer the run");
  app.add_option("--stages", o.stages,
                 "Autoplay: clear this many stages in turn, moving on through the next control")
      ->check(cli_checks::WholeNumberFrom(1, std::numeric_limits<int>::max()))
      ->needs(autoplay);
  app.add_flag("--realtime", o.realtime,
               "Headless: pace frames to the wall clock (to watch timed network retries)");
  std::string windowSize;
  app.add_option("--window", windowSize, "Window size in points, WIDTHxHEIGHT (default 540x960)")
      ->check([](const std::string& v) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 1 ||
            h < 1 || w > 16384 || h > 16384)
          return std::string("expected WIDTHxHEIGHT, e.g. 540x960");
        return std::string();
      });
  app.add_flag("--fullscreen", o.fullscreen, "Fill the screen");
  std::string vsync = "on";
  app.add_option("--vsync", vsync, "Wait for the display's refresh: on or off")
      ->check(CLI::IsMember({"on", "off"}));
  app.add_option("--record", o.recordFile, "Write every input event to this file");
  app.add_option("--replay", o.replayFile, "Play the run from a file written by --record")
      ->check(CLI::ExistingFile);
  app.add_flag("--render", o.render, "Headless: draw every frame offscreen, with no display");
  app.add_option("--screenshot", o.screenshot, "Write a frame to this PNG file");
  app.add_option("--screenshot-at", o.screenshotAt,
                 "Game second of the screenshot (default: the last frame)")
      ->check(cli_checks::NumberAtLeast(0));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    exitCode = app.exit(e);
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    std::cerr << "hole: " << e.what() << "\n\n" << app.help();
    exitCode = 2;
    return std::nullopt;
  }
  o.reportJson = report == "json";
  o.vsync = vsync == "on";
  if (!windowSize.empty())
    std::sscanf(windowSize.c_str(), "%dx%d", &o.windowWidth, &o.windowHeight);
  if (o.screenshot) o.render = true;
  // A window opens on the publisher's splash; a headless run has nothing to show
  // and starts on the game scene, so its frame counts are the game's own.
  o.firstScene = o.headless ? kGameScene : kSplashScene;
  std::error_code ec;
  o.executableDir = fs::canonical(fs::path(argv[0]), ec).parent_path();
  exitCode = 0;
  return o;
}

namespace {
// The nearest-rank median of frames counted by their draw calls.
int MedianDrawCalls(const std::map<int, long>& frames) {
  long total = 0;
  for (const auto& [calls, n] : frames) total += n;
  long seen = 0;
  // The map is ordered by draw calls, so this walks up from the cheapest frames until half are
  // covered. With {10: 1, 12: 2, 50: 1} the total is 4; seen is 1 after 10 and 3 after 12, and 3 *
  // 2 >= 4 returns 12. For an even split it gives the lower middle value.
  for (const auto& [calls, n] : frames)
    if ((seen += n) * 2 >= total) return calls;
  return 0;
}
}  // namespace

eng::Json BuildReport(eng::Scene& scene, const RunStats& stats, bool stagesList) {
  eng::Json r = eng::Json::object();
  GameManager* gm = GameManager::Instance;
  r["stage"] = gm ? gm->GetCurrentStage() : 0;
  r["state"] = GameStateName(gm ? gm->State() : GameState::NONE);
  r["frames"] = stats.frames;
  r["gameSeconds"] = scene.time().time - stats.gameStartSeconds;
  if (gm) {
    r["holeLevel"] = gm->GetHoleLevel();
    r["holeSubLevel"] = gm->GetHoleSubLevel();
    r["holePoint"] = gm->GetHolePoint();
    r["subLevelMax"] = gm->holeSubLevelMaxValue;
    r["endScore"] = gm->GetHoleEndScore();
    // Where the player has steered to, for checks that a drag reached the game.
    if (const Hole* hole = gm->GetHoleObject()) r["holeX"] = hole->transform().position().x;
  }
  // What a restart would find, like the attempts' own gem figures: gems still on
  // their way to the counter when the run stopped were never saved.
  r["gems"] = RunRecorder::SavedGems();
  if (const RunRecorder* rec = scene.FindObjectOfType<RunRecorder>(true)) {
    if (stagesList) {
      r["stages"] = rec->AllJson();
    } else if (!rec->attempts().empty()) {
      const eng::Json last = rec->AttemptJson(rec->attempts().size() - 1);
      for (auto it = last.begin(); it != last.end(); ++it)
        if (it.key() != "stage") r[it.key()] = it.value();
    }
  }
  if (const auto* publisher = scene.FindObjectOfType<PublisherRecorder>(true))
    r["publisher"] = publisher->Json();
  r["levelUpSeconds"] = stats.levelUpSeconds;
  if (!stats.drawCalls.empty()) {
    r["render"] = {
        {"drawCalls",
         {{"median", MedianDrawCalls(stats.drawCalls)}, {"max", stats.drawCalls.rbegin()->first}}},
        {"triangles", std::lround(stats.triangles.Percentile(0.5))},
        {"frameMs",
         {{"median", stats.renderFrameMs.Percentile(0.5)},
          {"p99", stats.renderFrameMs.Percentile(0.99)}}}};
    const double span = std::chrono::duration<double>(stats.lastDrawn - stats.firstDrawn).count();
    const auto drawn = static_cast<double>(stats.renderFrameMs.count());
    if (span > 0) r["render"]["fps"] = (drawn - 1) / span;
  }
  r["frameMs"] = {{"median", stats.frameMs.Percentile(0.5)},
                  {"p99", stats.frameMs.Percentile(0.99)}};
  return r;
}

namespace {

// Quitting waits this long in all for requests still on their way; a report cut
// off is sent again at the next start, as its date was not stored.
constexpr double kShutdownGraceSeconds = 1.0;
// With --stages 3 and no other limit, a headless run may take 3 * 150 = 450 game seconds.
constexpr double kSecondsPerStage = 150.0;
constexpr const char* kSkyMaterial = AssetPaths::kThemeSky;

bool RunFinished(const AppOptions& o, const RunStats& stats, double gameSeconds) {
  if (o.frames && stats.frames >= *o.frames) return true;
  if (o.seconds && gameSeconds >= *o.seconds - 1e-9) return true;
  return false;
}

// Before the game scene the splash takes no input; Esc still quits.
bool QuitAsked(eng::InputQueue& queue) {
  bool quit = false;
  for (const eng::InputEvent& e : queue.Take())
    quit |= e.type == eng::InputEvent::Type::KeyDown && e.key == eng::Key::Escape;
  return quit;
}

}  // namespace

// The parameter is moved from in the initializer list, so the body must read options_, not
// options.
GameSession::GameSession(AppOptions options)
    : options_(std::move(options)), scene_(std::make_unique<eng::Scene>()) {
  // Without a limit a headless run stops after two minutes of game time (a
  // generous stage's worth per stage to clear), or where the recording it replays
  // ended; a window plays until it is closed.
  if (options_.headless && !options_.frames && !options_.seconds && !options_.replayFile)
    options_.seconds = options_.stages ? kSecondsPerStage * *options_.stages : 120.0;
}

GameSession::InstalledServices::~InstalledServices() {
  eng::Platform::Clear();
}

GameSession::~GameSession() {
  levelUps_.Release();
  sceneLoads_.Release();
}

bool GameSession::Start() {
  if (options_.replayFile) {
    replay_ = std::make_unique<InputReplay>();
    if (!replay_->Load(*options_.replayFile, error_)) return false;
    if (!options_.frames && replay_->endFrame()) options_.frames = *replay_->endFrame();
    if (options_.headless && !options_.frames && !options_.seconds) options_.seconds = 120.0;
  }
  if (options_.recordFile) {
    recorder_ = std::make_unique<InputRecorder>();
    if (!recorder_->Open(*options_.recordFile, eng::Screen::width(), eng::Screen::height(), error_))
      return false;
  }
  scene_->random().Seed(options_.seed);
  // Game-clock time keeps the stand-in SDKs deterministic in a headless run, and so
  // does real time that runs with the frames: the interstitial interval then falls
  // on the same frames however fast the machine is.
  eng::Scene* scene = scene_.get();
  if (options_.headless && !options_.realtime)
    scene_->time().realClock = [scene] { return scene->time().unscaledTime; };
  eng::InstallDesktopSdks({eng::AppPaths::DataDir(), options_.seed,
                           [scene] { return scene->time().unscaledTime; },
                           product::kPackageIdentifier, !options_.headless, scene});
  // The theme writes its gradient into the scene's sky material.
  scene_->renderSettings().SetSkyMaterial(kSkyMaterial);
  auto& scenes = scene_->System<eng::SceneManager>();
  Larkspur::Tidemark::StartAfterFirstScene(scenes);
  eng::GameObject* runRecorder = scene_->CreateObject("Run Recorder");
  runRecorder->SetDontDestroyOnLoad(true);
  runRecorder_.Reset(runRecorder->AddComponent<RunRecorder>());
  runRecorder->AddComponent<PublisherRecorder>();
  sceneLoads_ = scenes.sceneLoaded.Subscribe([this, &scenes] {
    if (scenes.activeSceneName() == kGameScene) OnGameSceneLoaded();
  });
  try {
    // The publisher's services come with the splash and outlive it; a run that
    // starts on the game scene brings them in itself, so one set serves either way.
    if (options_.firstScene == kGameScene)
      eng::Instantiate(*scene_, *eng::Resources::LoadOrThrow<eng::Template>(kPublisherPrefab));
    scenes.LoadScene(options_.firstScene);
  } catch (const std::exception& e) {
    error_ = e.what();
    return false;
  }
  input_ = std::make_unique<InputRouter>(*scene_);
  input_->Record(recorder_.get());
  input_->Replay(replay_.get());
  if (options_.autoplay) {
    eng::GameObject* player = scene_->CreateObject("Built-in Player");
    // A window starts on the splash; the player waits there for the game scene.
    player->SetDontDestroyOnLoad(true);
    auto* autoPlayer = player->AddComponent<AutoPlayer>();
    if (options_.stages) autoPlayer->nextStages = *options_.stages - 1;
  }
  runStart_ = std::chrono::steady_clock::now();
  return true;
}

// The save data and the game manager are awake and neither has started, so the
// asked-for stage is the one the game manager prepares on its first frame.
void GameSession::OnGameSceneLoaded() {
  gameStarted_ = true;
  stats_.gameStartSeconds = scene_->time().time;
  if (RunRecorder* rec = runRecorder_.Get()) rec->timeOrigin = stats_.gameStartSeconds;
  if (auto* publisher = scene_->FindObjectOfType<PublisherRecorder>(true))
    publisher->MarkGameStart();
  if (options_.stage && SaveManager::Instance) SaveManager::Instance->SetLastStage(*options_.stage);
}

double GameSession::gameSeconds() const {
  return gameStarted_ ? scene_->time().time - stats_.gameStartSeconds : 0.0;
}

bool GameSession::Step() {
  if (RunFinished(options_, stats_, gameSeconds()) || input_->quitRequested()) return false;
  if (options_.stages) {
    const RunRecorder* rec = runRecorder_.Get();
    if (rec && rec->CompletedClears() >= *options_.stages) return false;
  }
  // Recordings count frames from the game scene's start: the frame it comes in
  // on is its frame 0, wherever the process began.
  const bool inGame =
      gameStarted_ || scene_->System<eng::SceneManager>().pendingSceneName() == kGameScene;
  if (inGame)
    input_->BeforeFrame(stats_.frames);
  else if (QuitAsked(scene_->System<eng::InputQueue>()))
    return false;
  if (input_->quitRequested()) return false;
  const float dt = static_cast<float>(1.0 / options_.fps);
  const auto start = std::chrono::steady_clock::now();
  scene_->Frame(dt);
  stats_.frameMs.Add(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  if (gameStarted_) ++stats_.frames;
  if (options_.realtime)
    std::this_thread::sleep_until(runStart_ + std::chrono::duration<double>(stats_.frames * dt));
  GameManager* gm = GameManager::Instance;
  if (gm && !levelUps_.Active()) {
    levelUps_ = gm->OnChangeHoleLevel.Subscribe([this, gm] {
      if (gm->State() == GameState::PLAY) stats_.levelUpSeconds.push_back(gameSeconds());
    });
  }
  if (gm && !gm->GetStageError().empty()) {
    error_ = gm->GetStageError();
    return false;
  }
  return true;
}

void GameSession::RecordRender(int drawCalls, long long triangles,
                               std::chrono::steady_clock::time_point start, double frameMs) {
  if (stats_.drawCalls.empty()) stats_.firstDrawn = start;
  stats_.lastDrawn = start;
  ++stats_.drawCalls[drawCalls];
  stats_.triangles.Add(static_cast<double>(triangles));
  stats_.renderFrameMs.Add(frameMs);
}

void GameSession::Shutdown() {
  if (recorder_) recorder_->Finish(stats_.frames);
  // A window gives a report on its way a moment to arrive; a headless run quits at
  // once, leaving it to the next start.
  if (auto* http = scene_->FindSystem<eng::HttpSystem>())
    http->http().Drain(options_.headless ? 0.0 : kShutdownGraceSeconds);
  Larkspur::Tidemark::Shutdown(0.0);
  eng::Prefs::Default().Save();
}

int RunGame(const AppOptions& o) {
  eng::AppPaths::SetAppFolder(product::kDataFolder);
  // A chosen data folder keeps the log beside the progress, for a player to send along.
  std::optional<std::filesystem::path> logFile;
  if (o.dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(*o.dataDir, ec);
    logFile = *o.dataDir / product::kLogFile;
  }
  if (!eng::log::Init(o.logLevel, product::kName, logFile)) {
    std::cerr << "hole: unknown log level " << o.logLevel << "\n";
    return 2;
  }
  if (o.dataDir) eng::AppPaths::SetDataDir(*o.dataDir);
  eng::Resources::ChooseRoot(o.assetsDir, o.executableDir, product::kSourceAssets);
  eng::Prefs::OpenDefault(eng::AppPaths::DataDir());

  // The offscreen context and every shader come up before the scene loads, so a
  // broken shader stops the run at start-up.
  std::unique_ptr<OffscreenFrames> offscreen;
  if (o.headless && o.render) {
    std::string error;
    offscreen = OffscreenFrames::Create(
        {o.windowWidth, o.windowHeight, o.screenshot, o.screenshotAt}, error);
    if (!offscreen) {
      std::cerr << "hole: " << error << "\n";
      return 1;
    }
  }
  GameSession session(o);
  std::unique_ptr<GameWindow> window;
  if (!o.headless) {
    std::string error;
    window = GameWindow::Open(o, error);
    if (!window) {
      std::cerr << "hole: " << error << "\n";
      return 1;
    }
  }
  // The sound device opens with the window; a headless run stays silent.
  if (!o.headless) {
    std::string warning;
    if (auto audio = eng::AudioDesktop::Open(warning))
      eng::Audio::Install(std::move(audio));
    else
      spdlog::warn("audio: {}; the game stays silent", warning);
  }
  if (!session.Start()) {
    std::cerr << "hole: " << session.error() << "\n";
    return 1;
  }
  if (window) {
    while (window->Frame(session)) window->WaitForNextFrame();
  } else {
    while (offscreen ? offscreen->Frame(session) : session.Step()) {
    }
  }
  if (std::string error; offscreen && session.error().empty() && !offscreen->Finish(error)) {
    std::cerr << "hole: " << error << "\n";
    session.Shutdown();
    return 1;
  }
  if (window && !window->error().empty()) {
    std::cerr << "hole: " << window->error() << "\n";
    session.Shutdown();
    return 1;
  }
  if (!session.error().empty()) {
    std::cerr << "hole: " << session.error() << "\n";
    session.Shutdown();
    return 1;
  }
  if (o.reportJson) std::cout << session.Report().dump() << std::endl;
  session.Shutdown();
  eng::Audio::Install(nullptr);
  return 0;
}
