/*
 * Plays the ready screen through queued pointer and key events and checks what starts the run,
 * what holds it back and what the screen shows. Events go in through Send, which plays one frame
 * per call, so the grouping of events into calls decides which of them share a frame. The tests
 * then read the game state, the hole's position and the canvas text. Tests that launch more than
 * once shut the session down and drop it before the next launch.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Text.h"
#include "game/CameraControl.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "hud/GameCanvas.h"
#include "hud/ShippedScene.h"

namespace {

using eng::InputEvent;
using Type = eng::InputEvent::Type;

class ReadyScreen : public testing_support::ShippedScene {
 protected:
  static InputEvent Down(float x, float y) {
    return InputEvent::Pointer(Type::PointerDown, {x, y});
  }
  static InputEvent Move(float x, float y) {
    return InputEvent::Pointer(Type::PointerMove, {x, y});
  }
  static InputEvent Up(float x, float y) { return InputEvent::Pointer(Type::PointerUp, {x, y}); }
  float HoleX() { return gm->GetHoleObject()->transform().position().x; }
};

// The road below the hole, the caption and the guide hand: a swipe may begin on any.
struct Spot {
  const char* what;
  float x, y;
};
constexpr Spot kRoadSpots[] = {
    {"open road", 540, 900}, {"the caption", 540, 560}, {"the guide hand", 600, 340}};

TEST_F(ReadyScreen, TheFirstPressStartsTheRunAndItsDragSteersBeforeTheFingerLifts) {
  // Every spot gets its own launch, since the first press already leaves READY and a second spot
  // would find the run under way.
  for (const Spot& spot : kRoadSpots) {
    SCOPED_TRACE(spot.what);
    Launch();
    const float x0 = HoleX();
    Send({Down(spot.x, spot.y)});
    EXPECT_EQ(gm->State(), GameState::PLAY) << "the run starts on the press";
    EXPECT_TRUE(scene().System<eng::TouchInput>().dragging());
    // One move per frame, 10 units each, so the finger ends 20 * 10 = 200 to the right, where the
    // release below happens.
    for (int i = 1; i <= 20; ++i) Send({Move(spot.x + 10.0f * static_cast<float>(i), spot.y)});
    EXPECT_GT(std::abs(HoleX() - x0), 0.5f) << "the same press steers";
    Send({Up(spot.x + 200, spot.y)});
    EXPECT_EQ(gm->State(), GameState::PLAY);
    // Launch builds the new session before its assignment destroys the old one, so without this
    // reset two sessions would exist at once.
    session->Shutdown();
    session.reset();
  }
}

// The ready screen shows the course close up, whichever level the stage starts the hole at.
TEST_F(ReadyScreen, TheReadyViewEndsCloseBehindTheHoleAtEveryStartLevel) {
  for (const int stage : {1, 4}) {
    SCOPED_TRACE(stage);
    Launch(false, stage);
    // Gives the camera 1.5 s to reach its resting place before its distance is measured.
    RunFor(1.5f);
    ASSERT_EQ(gm->State(), GameState::READY);
    const eng::Vec3 eye = gm->GetCameraControl()->GetMainCamera()->transform().position();
    const eng::Vec3 hole = gm->GetHoleObject()->transform().position();
    EXPECT_LT(glm::length(eye - hole), 40.0f) << "start level " << gm->GetStageStartLevel();
    session->Shutdown();
    session.reset();
  }
}

TEST_F(ReadyScreen, AnOpenPanelTakesEveryTapInsideItAndTheRoadWaits) {
  Launch();
  Tap("Canvas/Ready/Settings Button");
  ASSERT_TRUE(scene().Find("Canvas/Settings")->activeInHierarchy());
  const float x0 = HoleX();
  // The panel's empty middle, and the dimmed screen around it.
  for (const Spot& spot : {Spot{"panel", 300, 960}, Spot{"dim", 540, 200}}) {
    SCOPED_TRACE(spot.what);
    // The swipe is spread over two frames, press and move first, then move and release, so the
    // checks below see the state after a complete gesture.
    Send({Down(spot.x, spot.y), Move(spot.x + 150, spot.y)});
    Send({Move(spot.x + 300, spot.y), Up(spot.x + 300, spot.y)});
    EXPECT_EQ(gm->State(), GameState::READY);
    EXPECT_FALSE(scene().System<eng::TouchInput>().dragging());
  }
  // Half a second more lets any steering that acts late show up in the hole's position.
  RunFor(0.5f);
  EXPECT_FLOAT_EQ(HoleX(), x0);
  EXPECT_TRUE(scene().Find("Canvas/Settings")->activeInHierarchy()) << "still open";

  Tap("Canvas/Settings/Close Button");
  // The same point as the open road spot above, so only the closed panel makes the difference.
  Send({Down(540, 900)});
  EXPECT_EQ(gm->State(), GameState::PLAY) << "once closed, the road starts the run again";
}

TEST_F(ReadyScreen, ShowsTheStageNumberAndThePreviousStageKeyGoesBackOne) {
  // Starts at 3 so that a key that repeated would be noticed: one step back gives 2, two would
  // give 1.
  Launch(false, 3);
  EXPECT_EQ(canvas->readyStageText->text, "STAGE 3");
  EXPECT_TRUE(canvas->readyStageText->gameObject().activeInHierarchy());
  // Held down over several frames, the key still moves back only one stage.
  for (int i = 0; i < 5; ++i) Send({InputEvent::KeyPress(eng::Key::P, true)});
  Send({InputEvent::KeyPress(eng::Key::P, false)});
  RunFor(1.5f);
  EXPECT_EQ(gm->State(), GameState::READY);
  EXPECT_EQ(gm->GetCurrentStage(), 2);
  EXPECT_EQ(canvas->readyStageText->text, "STAGE 2");
}

}  // namespace
