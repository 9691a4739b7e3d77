/*
 * Checks that the shipped scene's buttons, switches and start keys reach the game manager, the
 * save data and the stored preferences. Most tests launch the scene, click controls by their scene
 * path and read the result from the object behind them. ButtonCalls instead builds a small scene
 * by hand, to show how broken bindings are reported. The last test lets the built-in player run
 * until an effect appears from the object pool.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderQuality.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiActions.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hud/ShippedScene.h"
#include "obstacles/ObjectPool.h"
#include "obstacles/ObjectPoolTag.h"
#include "support/FakeUrlOpener.h"
#include "support/LogCapture.h"

namespace {

using testing_support::ShippedScene;

class SceneBindings : public ShippedScene {};

TEST_F(SceneBindings, EveryButtonOfTheShippedSceneNamesAnActionThatCanRun) {
  Launch();
  int calls = 0;
  for (eng::Button* b : scene().FindObjectsOfType<eng::Button>(true)) {
    // An empty Problem() means the call can run; otherwise its text appears in the failure next to
    // the button's path.
    for (const eng::ButtonCall& c : b->onClickCalls) {
      EXPECT_EQ(c.Problem(), "") << b->gameObject().Path();
      ++calls;
    }
  }
  // Without this floor the test would also pass if the scene held no buttons or none of them had
  // calls.
  EXPECT_GE(calls, 5);
}

TEST_F(SceneBindings, StartKeysAndTheRetryAndNextButtonsDriveTheStages) {
  Launch();
  const int first = gm->GetCurrentStage();

  Send({eng::InputEvent::KeyPress(eng::Key::Space, true)});
  EXPECT_EQ(gm->State(), GameState::PLAY);

  // The death is forced through the manager, so the test needs no real collision to bring up the
  // retry button.
  gm->DeathStage();
  RunFor(0.1f);
  Tap("Canvas/Death/Retry Button");
  RunFor(1.5f);
  EXPECT_EQ(gm->State(), GameState::READY);
  EXPECT_EQ(gm->GetCurrentStage(), first);

  // Enter is the second start key, used here on the retried stage after Space started the first.
  Send({eng::InputEvent::KeyPress(eng::Key::Enter, true)});
  // Both end states are set by hand in this order, in place of playing the course to its finish.
  gm->SetState(GameState::END);
  gm->SetState(GameState::END_SCENE);
  Tap("Canvas/End/Clear Button");
  RunFor(1.5f);
  EXPECT_EQ(gm->State(), GameState::READY);
  EXPECT_EQ(gm->GetCurrentStage(), first + 1);
  EXPECT_EQ(save->GetLastStage(), first + 1);
}

TEST_F(SceneBindings, TheSettingsPanelOpensClosesAndItsSwitchesReachTheSaveData) {
  Launch();
  eng::GameObject* panel = scene().Find("Canvas/Settings");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  Tap("Canvas/Ready/Settings Button");
  EXPECT_TRUE(panel->activeInHierarchy());

  // Toggles are clicked directly because Tap accepts only objects with a Button. Both switches
  // begin on, so one click must leave each off.
  scene().Find("Canvas/Settings/Haptic Toggle")->GetComponent<eng::Toggle>()->Click();
  EXPECT_FALSE(save->GetHaptics());
  scene().Find("Canvas/Settings/Sound Toggle")->GetComponent<eng::Toggle>()->Click();
  EXPECT_FALSE(save->GetSound());

  auto browser = std::make_shared<testing_support::FakeUrlOpener>();
  // The fake opener is installed before the tap, so the page request is recorded in its list for
  // the comparison below.
  eng::Platform::Install<eng::UrlOpener>(browser);
  Tap("Canvas/Settings/Privacy Button");
  EXPECT_EQ(browser->opened, std::vector<std::string>{"https://larkspur.example/privacy"});

  Tap("Canvas/Settings/Close Button");
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(gm->State(), GameState::READY) << "the settings taps must not start the run";
}

// The quality switch names the quality in use, moves on by one at each tap, keeps
// the choice, and shows a quality the window lowered while the panel was shut.
TEST_F(SceneBindings, TheQualitySwitchCyclesItsChoiceKeepsItAndShowsTheOneInUse) {
  Launch();
  Tap("Canvas/Ready/Settings Button");
  const eng::Text* value =
      scene().Find("Canvas/Settings/Quality Switch/Value")->GetComponent<eng::Text>();
  EXPECT_EQ(value->text, "HIGH");
  EXPECT_FALSE(eng::RenderQualityChosen());
  // From HIGH the first tap wraps round to LOW, then MEDIUM, then HIGH again, so three taps cover
  // the whole cycle. The label and the stored value must change together.
  for (const auto& [shown, stored] : {std::pair{"LOW", eng::RenderQuality::Low},
                                      {"MEDIUM", eng::RenderQuality::Medium},
                                      {"HIGH", eng::RenderQuality::High}}) {
    Tap("Canvas/Settings/Quality Switch");
    EXPECT_EQ(value->text, shown);
    EXPECT_EQ(eng::StoredRenderQuality(), stored);
  }
  Tap("Canvas/Settings/Close Button");
  // Changes the quality behind the closed panel's back; the label must show it once the panel is
  // opened again.
  eng::StoreRenderQuality(eng::RenderQuality::Medium);
  Tap("Canvas/Ready/Settings Button");
  EXPECT_EQ(value->text, "MEDIUM");
  // Moves on from MEDIUM, so HIGH is the value expected in the file below.
  Tap("Canvas/Settings/Quality Switch");
  // Kept at once, as the other switches are.
  eng::Prefs reopened(eng::Prefs::Default().File().parent_path());
  // The fallback -1 shows that the key was really written, as a missing key would yield it instead
  // of a quality.
  EXPECT_EQ(reopened.GetInt(eng::kRenderQualityKey, -1),
            static_cast<int>(eng::RenderQuality::High));
  EXPECT_EQ(reopened.GetInt(eng::kRenderQualityChosenKey, 0), 1) << "long frames must leave it";
  EXPECT_EQ(gm->State(), GameState::READY);
}

// A binding the scene cannot keep is reported with the button's path when the
// scene loads, and a tap on it does nothing else.
TEST(ButtonCalls, AnUnknownActionOrMissingComponentIsLoggedWithTheButtonPath) {
  // Capturing starts before the button is attached, because the messages are logged as it joins
  // the scene.
  LogCapture logs;
  eng::Scene scene;
  eng::GameObject* target = scene.CreateObject("Target");
  // Created detached so that its calls are filled in before Attach.
  eng::GameObject* obj = scene.CreateDetached("Odd Button");
  auto* button = obj->AddComponent<eng::Button>();
  // Three cases in order: an action whose component the target lacks, an action that does not
  // exist, and a working one that switches the target off.
  button->onClickCalls.push_back({target, "GameManager", "StartStage", ""});
  button->onClickCalls.push_back({target, "GameManager", "Explode", ""});
  button->onClickCalls.push_back({target, "GameObject", "SetActive", "false"});
  scene.Attach(obj, nullptr);

  EXPECT_TRUE(
      logs.Contains("Button \"Odd Button\": onClick[0] (GameManager.StartStage): "
                    "\"Target\" has no GameManager"));
  EXPECT_TRUE(logs.Contains("onClick[1] (GameManager.Explode): no action GameManager.Explode"));
  button->Click();
  EXPECT_FALSE(target->activeSelf()) << "the calls after a broken one still run";
}

TEST_F(SceneBindings, SwallowingAnObstacleInTheShippedScenePlacesItsEffect) {
  Launch(/*autoplay=*/true);
  ASSERT_NE(ObjectPool::Instance, nullptr) << "the game scene has no object pool";
  bool placed = false;
  // 60 * 30 = 1800 frames, or 30 s at 60 frames a second; the loop ends early once an effect is
  // seen.
  for (int frame = 0; frame < 60 * 30 && !placed; ++frame) {
    Frames(1);
    // rfind with position 0 matches only at the start, so this asks whether the path begins with
    // Particles/.
    for (ObjectPoolTag* tag : scene().FindObjectsOfType<ObjectPoolTag>())
      if (tag->ResourcePath.rfind("Particles/", 0) == 0) placed = true;
  }
  EXPECT_TRUE(placed) << "no effect was taken from the pool in 30 s of play";
}

}  // namespace
