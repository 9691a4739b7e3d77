#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "app/wiring/GameApp.h"
#include "engine/input/InputEvent.h"
#include "support/SceneFixture.h"

class GameCanvas;
class GameManager;
class SaveManager;

namespace testing_support {

// The shipped game scene and stages, played headless as the game runs them, over a
// fresh data folder. The first stage is prepared and waiting in READY.
class ShippedScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override;
  void TearDown() override;
  // Starts the session; autoplay adds the built-in player.
  void Launch(bool autoplay = false, int stage = 1);

  eng::Scene& scene() { return session->scene(); }
  void Frames(int n);
  void RunFor(float seconds);
  // Taps the button at a scene path; fails the test when there is none.
  void Tap(const std::string& path);
  // Queues the events as the window would and plays one frame.
  void Send(std::initializer_list<eng::InputEvent> events);

  TempDir data;
  std::unique_ptr<GameSession> session;
  GameManager* gm = nullptr;
  SaveManager* save = nullptr;
  GameCanvas* canvas = nullptr;
};

}  // namespace testing_support
