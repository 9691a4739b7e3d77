#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/wiring/FrameTimeSummary.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/core/Template.h"
#include "engine/render/RenderQuality.h"

namespace eng {
class Scene;
}
class InputRecorder;
class InputReplay;
class InputRouter;
class RunRecorder;

// What the `hole` command line asks for.
struct AppOptions {
  bool headless = false;
  std::optional<long> frames;
  std::optional<double> seconds;
  double fps = 60;
  std::optional<int> stage;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> assetsDir;
  unsigned seed = 1;
  std::string logLevel = "info";
  bool reportJson = false;
  bool autoplay = false;
  // With autoplay: stages to clear in one run, moving on through the next control.
  std::optional<int> stages;
  bool realtime = false;
  // The window (ignored with --headless).
  int windowWidth = 540;
  int windowHeight = 960;
  bool fullscreen = false;
  bool vsync = true;
  // Every input event is written to recordFile; replayFile's events play the run.
  std::optional<std::filesystem::path> recordFile;
  std::optional<std::filesystem::path> replayFile;
  std::string firstScene = "Game";
  std::filesystem::path executableDir;
  // Headless: draw every frame offscreen (a screenshot asks for it too). A window
  // takes its screenshot the same way.
  bool render = false;
  std::optional<std::filesystem::path> screenshot;
  std::optional<double> screenshotAt;  // game seconds; unset: the last frame
};

// The picture a headless run draws, offscreen or in a web page: shadows, no smoothed
// edges, however long its frames take.
inline constexpr eng::RenderQuality kHeadlessQuality = eng::RenderQuality::Medium;

// Parses argv. On a bad command line prints the usage to stderr and returns the
// exit code 2 in `exitCode`; --help prints it to stdout with exit code 0.
std::optional<AppOptions> ParseAppOptions(int argc, char** argv, int& exitCode);

// Runs the game: loads the first scene, plays frames, prints the report.
// Returns the process exit code: 0 completed, 1 fatal error (message on stderr).
int RunGame(const AppOptions& options);

// Figures gathered while the run plays, for the report. Frames and times count
// from the game scene's start, so a run opened on the splash reads like one that
// began on the game scene.
struct RunStats {
  long frames = 0;
  double gameStartSeconds = 0;         // the scene clock when the game scene came in
  FrameTimeSummary frameMs;            // wall time of each frame's work
  std::vector<double> levelUpSeconds;  // game time of each level-up
  // Only when frames are drawn: each frame's draw calls and triangles, the wall
  // time of the whole drawn frame (game work, drawing and waiting for the GPU), and
  // when the first and the last drawn frame began.
  std::map<int, long> drawCalls;  // frames by their draw-call count
  FrameTimeSummary triangles;
  FrameTimeSummary renderFrameMs;
  std::chrono::steady_clock::time_point firstDrawn, lastDrawn;
};

// The end-of-run report. With stagesList each stage attempt is an entry of
// "stages"; otherwise the last attempt's figures sit at the top level.
eng::Json BuildReport(eng::Scene& scene, const RunStats& stats, bool stagesList = false);

// One run of the game in a scene: the executable and the benchmarks drive it the same way.
// Logging, the data folder and the asset root are set up by the caller.
class GameSession {
 public:
  explicit GameSession(AppOptions options);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Loads the first scene; false with the reason in error().
  bool Start();
  // Plays one fixed step of the game; false once the run is over (its limit
  // reached, Esc, or a fatal error).
  bool Step();
  // A report still on its way gets a few seconds; preferences are saved.
  void Shutdown();

  const std::string& error() const { return error_; }
  eng::Scene& scene() { return *scene_; }
  const RunStats& stats() const { return stats_; }
  InputRouter& input() { return *input_; }
  // Game seconds since the game scene's start (0 before it).
  double gameSeconds() const;
  // Adds a drawn frame's figures to the report.
  void RecordRender(int drawCalls, long long triangles, std::chrono::steady_clock::time_point start,
                    double frameMs);
  eng::Json Report() { return BuildReport(*scene_, stats_, options_.stages.has_value()); }

 private:
  void OnGameSceneLoaded();

  // Declared first so it ends last, once the scene is gone: the platform services Start
  // installed are removed, and the analytics stand-in's worker is joined while the game's
  // objects still live instead of racing the process's exit.
  struct InstalledServices {
    ~InstalledServices();
  } services_;
  AppOptions options_;
  std::unique_ptr<eng::Scene> scene_;
  std::unique_ptr<InputRouter> input_;
  std::unique_ptr<InputRecorder> recorder_;
  std::unique_ptr<InputReplay> replay_;
  RunStats stats_;
  eng::Ref<RunRecorder> runRecorder_;
  eng::Subscription levelUps_;
  eng::Subscription sceneLoads_;
  bool gameStarted_ = false;
  std::string error_;
  std::chrono::steady_clock::time_point runStart_;
};
