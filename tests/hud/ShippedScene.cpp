/*
 * Runs the real game session headless for the overlay tests. SetUp points assets, data folder and
 * preferences at their test places, and Launch must follow before any other helper, since they all
 * work through the session. Frames, RunFor and Send advance the game, while Tap only clicks.
 */
#include "hud/ShippedScene.h"

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/input/InputQueue.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Screen.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hud/GameCanvas.h"

namespace testing_support {

void ShippedScene::SetUp() {
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  eng::AppPaths::SetDataDir(data.path());
  eng::Prefs::OpenDefault(data.path());
  eng::Screen::ResetSize();
}

// The session is null if a test never launched or already dropped it. Preferences close last, so
// they stay open while the session shuts down.
void ShippedScene::TearDown() {
  if (session) session->Shutdown();
  session.reset();
  eng::Prefs::CloseDefault();
}

void ShippedScene::Launch(bool autoplay, int stage) {
  AppOptions options;
  options.headless = true;
  options.autoplay = autoplay;
  options.stage = stage;
  options.seconds = 1e6;
  session = std::make_unique<GameSession>(options);
  ASSERT_TRUE(session->Start()) << session->error();
  // The managers are looked up only after two frames have run.
  Frames(2);
  gm = GameManager::Instance;
  save = SaveManager::Instance;
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(save, nullptr);
  canvas = gm->GetGameCanvas();
  ASSERT_NE(canvas, nullptr) << "the game manager has no overlay";
  ASSERT_EQ(gm->State(), GameState::READY);
}

void ShippedScene::Frames(int n) {
  for (int i = 0; i < n; ++i) ASSERT_TRUE(session->Step()) << session->error();
}

// The 1e-6 margin keeps rounding in the summed time from costing an extra frame.
void ShippedScene::RunFor(float seconds) {
  const double end = scene().time().time + seconds;
  while (scene().time().time < end - 1e-6) ASSERT_TRUE(session->Step()) << session->error();
}

// Calls Click directly, without a pointer event or a frame. A hidden button is reported as a
// failure but still clicked.
void ShippedScene::Tap(const std::string& path) {
  eng::GameObject* obj = scene().Find(path);
  ASSERT_NE(obj, nullptr) << path;
  auto* button = obj->GetComponent<eng::Button>();
  ASSERT_NE(button, nullptr) << path << " is not a button";
  EXPECT_TRUE(obj->activeInHierarchy()) << path << " is not on screen";
  button->Click();
}

// All events of one call are queued in order and share a single frame.
void ShippedScene::Send(std::initializer_list<eng::InputEvent> events) {
  for (const eng::InputEvent& e : events) scene().System<eng::InputQueue>().Push(e);
  Frames(1);
}

}  // namespace testing_support
