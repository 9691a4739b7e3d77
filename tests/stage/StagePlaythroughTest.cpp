#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/wiring/GameApp.h"
#include "app/wiring/RunRecorder.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "support/SceneFixture.h"

namespace {

constexpr const char* kGemKey = "GEM";

class PlaythroughTest : public ::testing::Test {
 protected:
  std::unique_ptr<GameSession> Session(int stage, int stages) {
    AppOptions options;
    options.headless = true;
    options.autoplay = true;
    options.stage = stage;
    options.stages = stages;
    auto session = std::make_unique<GameSession>(options);
    EXPECT_TRUE(session->Start()) << session->error();
    return session;
  }
  // Plays until the session ends by itself (its stages cleared) or `each` says stop.
  static void Play(
      GameSession& session, const std::function<bool()>& each = [] { return true; }) {
    while (session.Step() && each()) {
    }
    EXPECT_TRUE(session.error().empty()) << session.error();
  }
  static const RunRecorder& Recorder(GameSession& session) {
    return *session.scene().FindObjectOfType<RunRecorder>(true);
  }
  // Counts taps on the scene's control bound to the game manager's `method`.
  static eng::Subscription CountTaps(GameSession& session, const std::string& method, int& taps) {
    for (eng::Button* b : session.scene().FindObjectsOfType<eng::Button>(true))
      for (const eng::ButtonCall& call : b->onClickCalls)
        if (call.component == "GameManager" && call.method == method)
          return b->onClick.Subscribe([&taps] { ++taps; });
    ADD_FAILURE() << "no control bound to " << method;
    return {};
  }

  testing_support::ShippedGameData data;
};

class StagePlaythroughTest : public PlaythroughTest, public ::testing::WithParamInterface<int> {};

// The built-in player steers each shipped stage the way a player would, toward
// what fits and around bombs. A win is the clear screen with one gem per point
// credited and saved; a course whose gauges cannot be filled fails here.
TEST_P(StagePlaythroughTest, TheBuiltInPlayerClearsTheStageAndItsGemsAreSaved) {
  auto session = Session(GetParam(), 1);
  int highestLevel = 0;
  Play(*session, [&] {
    const GameManager* gm = GameManager::Instance;
    EXPECT_NE(gm->State(), GameState::DEATH)
        << "stopped at a gate at z " << gm->GetHoleObject()->transform().position().z
        << " with gauge " << gm->GetHoleSubLevel() << " of " << gm->GetCurrentSubLevelMax();
    highestLevel = std::max(highestLevel, gm->GetHoleLevel());
    return gm->State() != GameState::DEATH;
  });
  EXPECT_EQ(highestLevel, 2);
  EXPECT_EQ(GameManager::Instance->State(), GameState::END_SCENE);
  const eng::Json report = session->Report();
  EXPECT_EQ(report["stages"].size(), 1u) << report.dump();
  const eng::Json& s = report["stages"][0];
  EXPECT_EQ(s["result"], "clear");
  EXPECT_GT(s["holePoint"].get<int>(), 0);
  EXPECT_EQ(s["gemsCredited"], s["holePoint"]);
  EXPECT_EQ(eng::Prefs::Default().GetInt(kGemKey), s["holePoint"].get<int>()) << "not saved";
  session->Shutdown();
}

INSTANTIATE_TEST_SUITE_P(ShippedStages, StagePlaythroughTest, ::testing::Range(1, 6),
                         [](const auto& param) { return "Stage" + std::to_string(param.param); });

// Three stages in one run, moving on through the end screen's next control: each
// stage starts from the gems the last one saved.
TEST_F(PlaythroughTest, StagesFollowOneAnotherThroughTheNextControl) {
  auto session = Session(1, 3);
  int nextTaps = 0;
  eng::Subscription taps = CountTaps(*session, "NextPrepareStage", nextTaps);
  Play(*session);
  const eng::Json stages = Recorder(*session).AllJson();
  ASSERT_EQ(stages.size(), 3u) << stages.dump();
  int gems = 0;
  for (int i = 0; i < 3; ++i) {
    const eng::Json& s = stages[static_cast<size_t>(i)];
    EXPECT_EQ(s["stage"], i + 1);
    EXPECT_EQ(s["result"], "clear");
    EXPECT_EQ(s["gemsBefore"], gems);
    EXPECT_EQ(s["gemsCredited"], s["holePoint"]);
    const std::vector<std::string> states = [&] {
      std::vector<std::string> out;
      for (const auto& st : s["states"]) out.push_back(st["state"]);
      return out;
    }();
    EXPECT_EQ(states, (std::vector<std::string>{"READY", "PLAY", "END", "END_SCENE"}));
    gems = s["gemsAfter"];
  }
  EXPECT_EQ(nextTaps, 2);
  EXPECT_EQ(eng::Prefs::Default().GetInt(kGemKey), gems);
  session->Shutdown();
}

// A stage plays the same inside a run as alone: what the stages before it drew from
// the random streams, and where in the frames they left the physics steps, never
// reach it.
TEST_F(PlaythroughTest, AStageInsideARunPlaysAsItDoesAlone) {
  auto outcome = [](const eng::Json& s) {
    double play = 0, end = 0;
    for (const auto& st : s["states"]) {
      if (st["state"] == "PLAY") play = st["t"];
      if (st["state"] == "END") end = st["t"];
    }
    return eng::Json{
        {"result", s["result"]},       {"deathZ", s["deathZ"]},
        {"holePoint", s["holePoint"]}, {"endScore", s["endScore"]},
        {"rankSigns", s["rankSigns"]}, {"framesToEnd", std::lround((end - play) * 60)}};
  };
  constexpr int kStages = 3;
  eng::Json inRun = eng::Json::array();
  {
    auto session = Session(1, kStages);
    Play(*session);
    for (const eng::Json& s : Recorder(*session).AllJson()) inRun.push_back(outcome(s));
    session->Shutdown();
  }
  ASSERT_EQ(inRun.size(), static_cast<size_t>(kStages));
  for (int stage = 2; stage <= kStages; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    auto session = Session(stage, 1);
    Play(*session);
    const eng::Json alone = Recorder(*session).AllJson();
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(outcome(alone[0]), inRun[static_cast<size_t>(stage - 1)]);
    session->Shutdown();
  }
}

// A hole kept from growing is stopped at the first gate; the player taps retry
// and the stage is played again from its start, this time to the clear.
// Stage 40's end screen used to swallow the built-in player's tap: it pressed the
// pulsing next button at its very edge, which had shrunk away by the time the tap
// was read, and the run sat on the end screen for good.
TEST_F(PlaythroughTest, TheNextControlTakesTheTapWhateverItsPulse) {
  auto session = Session(40, 2);
  Play(*session);
  const eng::Json stages = Recorder(*session).AllJson();
  ASSERT_EQ(stages.size(), 2u) << stages.dump();
  EXPECT_EQ(stages[0]["result"], "clear");
  EXPECT_EQ(stages[1]["stage"], 41);
  EXPECT_EQ(stages[1]["result"], "clear");
}

TEST_F(PlaythroughTest, ALostRunIsPlayedAgainThroughTheRetryControl) {
  auto session = Session(1, 1);
  int retryTaps = 0;
  eng::Subscription taps = CountTaps(*session, "RePrepareStage", retryTaps);
  bool held = false;
  Play(*session, [&] {
    GameManager* gm = GameManager::Instance;
    if (!held && gm->State() == GameState::READY) {
      gm->holeSubLevelMaxValue = {100000, 100000, 100000};
      held = true;
    }
    return true;
  });
  const eng::Json stages = Recorder(*session).AllJson();
  ASSERT_EQ(stages.size(), 2u) << stages.dump();
  EXPECT_EQ(stages[0]["result"], "death");
  EXPECT_EQ(stages[0]["states"].back()["state"], "DEATH");
  eng::GameObject* gate = GameManager::Instance->GetStageObject()->Find("Check Point/Gate 1");
  ASSERT_NE(gate, nullptr);
  const float gateZ = gate->transform().position().z;
  EXPECT_GE(stages[0]["deathZ"].get<float>(), gateZ);
  EXPECT_LT(stages[0]["deathZ"].get<float>(), gateZ + 12);
  EXPECT_EQ(stages[0]["gemsCredited"], 0);
  EXPECT_EQ(retryTaps, 1);
  EXPECT_EQ(stages[1]["stage"], 1);
  EXPECT_EQ(stages[1]["result"], "clear");
  session->Shutdown();
}

// Gems already saved survive a crash in the middle of a burst: only the burst
// in flight can be lost.
TEST_F(PlaythroughTest, ACrashDuringTheGemBurstKeepsTheEarlierTotal) {
  eng::Prefs::Default().SetInt(kGemKey, 40);
  eng::Prefs::Default().Save();
  int holePoint = 0;
  {
    auto session = Session(1, 1);
    double endSceneAt = -1;
    Play(*session, [&] {
      GameManager* gm = GameManager::Instance;
      const double now = session->scene().time().time;
      if (gm->State() == GameState::END_SCENE && endSceneAt < 0) endSceneAt = now;
      holePoint = gm->GetHolePoint();
      // Some gems have landed; the save after the burst has not come yet.
      return endSceneAt < 0 || now - endSceneAt < 0.9;
    });
    ASSERT_GE(endSceneAt, 0);
    // The process dies here: no shutdown, nothing saved on the way out.
  }
  eng::Prefs::CloseDefault();
  eng::Prefs::OpenDefault(data.path());
  const int saved = eng::Prefs::Default().GetInt(kGemKey);
  EXPECT_GE(saved, 40);
  EXPECT_LE(saved, 40 + holePoint);
}

struct RunResult {
  int exitCode;
  eng::Json report;
  std::string err;
};

RunResult Hole(const std::string& flags, const testing_support::TempDir& scratch) {
  const testing_support::HoleRun run = testing_support::RunHole(flags, scratch);
  return {run.exitCode, eng::Json::parse(run.out, nullptr, false), run.err};
}

// End to end with the real program: a stage played to the clear screen, its gems
// saved, and the same total found by the next launch on the same data.
TEST(PlaythroughCommandTest, ClearedGemsAreStillThereAfterARestart) {
  testing_support::TempDir data, scratch;
  const std::string common =
      "--headless --log-level warn --report json --data " + data.path().string();
  const RunResult played = Hole(common + " --stage 1 --autoplay --stages 1", scratch);
  ASSERT_EQ(played.exitCode, 0) << played.err;
  ASSERT_TRUE(played.report.is_object()) << played.err;
  const eng::Json& s = played.report["stages"][0];
  EXPECT_EQ(s["result"], "clear");
  EXPECT_EQ(played.report["state"], "END_SCENE");
  const int gems = s["gemsAfter"];
  EXPECT_GT(gems, 0);
  EXPECT_EQ(s["gemsCredited"], s["holePoint"]);

  const RunResult again = Hole(common + " --frames 5", scratch);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.report["gems"], gems);
  EXPECT_EQ(again.report["gemsBefore"], gems);
}

// Moving on by itself is the built-in player's job; asked of a player's run it is
// a bad command line.
TEST(PlaythroughCommandTest, StagesWithoutTheBuiltInPlayerIsABadCommandLine) {
  testing_support::TempDir data, scratch;
  const RunResult r = Hole("--headless --stages 2 --data " + data.path().string(), scratch);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--stages"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--autoplay"), std::string::npos) << r.err;
}

}  // namespace
