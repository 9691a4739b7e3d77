/*
 * Drives InputRouter with made-up pointer and key events and checks where each ends up: in a UI
 * control, in the steering state of TouchInput, or in a request to quit or take a screenshot. The
 * fixture lays out a button and a toggle under one canvas group. Each Send queues its events, lets
 * the router handle them and then runs one scene frame, so what a test reads afterwards is the
 * outcome of that frame.
 */
#include <gtest/gtest.h>

#include "app/wiring/InputRouter.h"
#include "engine/input/InputQueue.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Toggle.h"
#include "support/SceneFixture.h"

namespace {

using eng::InputEvent;
using Type = eng::InputEvent::Type;

// An overlay with a button near the bottom and a toggle above it, both under a
// canvas group, and the rest of the screen free for steering.
class InputRouterTest : public testing_support::SceneTest {
 protected:
  InputRouterTest() {
    // The screen size is static and outlives a test, so it is reset before anything is laid out.
    eng::Screen::ResetSize();
    eng::GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    panel = scene.CreateObject("Panel", &canvas->transform());
    group = panel->AddComponent<eng::CanvasGroup>();
    button = Control<eng::Button>("Retry", {540, 300});
    toggle = Control<eng::Toggle>("Sound", {540, 600});
    clickSub = button->onClick.Subscribe([this] { ++clicks; });
  }

  template <class T>
  T* Control(const char* name, eng::Vec2 at) {
    eng::GameObject* obj = scene.CreateObject(name, &panel->transform());
    obj->transform().SetLocalPosition({at.x, at.y, 0});
    // Each control is 300 by 120 around its position. The button thus covers x 390 to 690 and y
    // 240 to 360, and the toggle the same x with y 540 to 660; the taps in the tests are chosen
    // against these bounds.
    obj->AddComponent<eng::RectTransform>()->sizeDelta = {300, 120};
    obj->AddComponent<eng::Image>();
    return obj->AddComponent<T>();
  }

  // All events of one call fall in the same frame, and an empty list runs a frame without new
  // input. The queue must be filled before BeforeFrame, and the router must run before the scene's
  // frame.
  void Send(std::initializer_list<InputEvent> events) {
    for (const InputEvent& e : events) scene.System<eng::InputQueue>().Push(e);
    router.BeforeFrame(frame++);
    scene.Frame(kFrame);
  }
  static InputEvent Down(float x, float y) {
    return InputEvent::Pointer(Type::PointerDown, {x, y});
  }
  static InputEvent Move(float x, float y) {
    return InputEvent::Pointer(Type::PointerMove, {x, y});
  }
  static InputEvent Up(float x, float y) { return InputEvent::Pointer(Type::PointerUp, {x, y}); }
  eng::TouchInput& touch() { return scene.System<eng::TouchInput>(); }

  InputRouter router{scene};
  long frame = 0;
  eng::GameObject* panel = nullptr;
  eng::CanvasGroup* group = nullptr;
  eng::Button* button = nullptr;
  eng::Toggle* toggle = nullptr;
  int clicks = 0;
  eng::Subscription clickSub;
};

TEST_F(InputRouterTest, AControlActsWhenTheFingerLiftsOverItAndNotWhenItSlidesOff) {
  Send({Down(540, 300)});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(touch().dragging());
  // The finger has moved a little but is still over the button, so the lift counts as a click.
  Send({Move(560, 310), Up(560, 310)});
  EXPECT_EQ(clicks, 1);

  // At y 900 the finger is well clear of the button. The press was taken by the control, so the
  // slide is lost to both clicking and steering.
  Send({Down(540, 300), Move(540, 900), Up(540, 900)});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(touch().dragging());
  // Sliding off a control is not a steering drag either.
  EXPECT_EQ(touch().deltaX(), 0);

  const bool wasOn = toggle->isOn();
  Send({Down(500, 620), Up(500, 620)});
  // Comparing with the earlier state keeps the test independent of how a toggle starts out.
  EXPECT_NE(toggle->isOn(), wasOn);
}

TEST_F(InputRouterTest, CanvasGroupsDecideWhetherControlsUnderThemTakeTaps) {
  group->interactable = false;
  Send({Down(540, 300), Up(540, 300)});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(touch().dragging()) << "a locked control still covers the road";

  group->interactable = true;
  group->blocksRaycasts = false;
  // The press lands on the same spot as before, but the group no longer stops it, so it starts a
  // drag.
  Send({Down(540, 300), Move(600, 300)});
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(touch().dragging()) << "a group that blocks nothing lets the finger through";
  // The finger is lifted here so that the drag does not run on into the next case.
  Send({Up(600, 300)});

  group->blocksRaycasts = true;
  // The group allows input again, so this time the button's own switch is what refuses the tap.
  button->interactable = false;
  Send({Down(540, 300), Up(540, 300)});
  EXPECT_EQ(clicks, 0);
}

TEST_F(InputRouterTest, AFingerOnTheRoadSteersByItsSidewaysMovementEachFrame) {
  Send({Down(200, 1500)});
  EXPECT_TRUE(touch().dragging());
  Send({Move(230, 1400), Move(250, 1450)});
  // Moves within a frame add up: from 200 to 230 to 250 is 50. The change in y plays no part.
  EXPECT_FLOAT_EQ(touch().deltaX(), 50);
  Send({Move(240, 1450), Up(235, 1450)});
  // The lift's own position counts as movement, 250 to 240 to 235, even though the drag is over by
  // the end of that frame.
  EXPECT_FLOAT_EQ(touch().deltaX(), -15);
  EXPECT_FALSE(touch().dragging());
  // Moving without a press (a mouse hovering) steers nothing.
  Send({Move(900, 1450)});
  EXPECT_FLOAT_EQ(touch().deltaX(), 0);
}

TEST_F(InputRouterTest, HeldArrowKeysSteerEveryFrameUntilReleased) {
  // Key steering is a share of the screen width per frame, so the expected step is worked out from
  // the current width.
  const float step = InputRouter::kKeySteerPerFrame * static_cast<float>(eng::Screen::width());
  Send({InputEvent::KeyPress(eng::Key::Right, true)});
  EXPECT_TRUE(touch().dragging());
  EXPECT_FLOAT_EQ(touch().deltaX(), step);
  // No event arrives in this frame; the router has to remember that the key is down.
  Send({});
  EXPECT_FLOAT_EQ(touch().deltaX(), step);
  Send({InputEvent::KeyPress(eng::Key::A, true)});
  EXPECT_FLOAT_EQ(touch().deltaX(), 0) << "left and right together cancel";
  Send({InputEvent::KeyPress(eng::Key::Right, false)});
  // The left key was held all along, so letting go of the right one brings its pull back without a
  // new press.
  EXPECT_FLOAT_EQ(touch().deltaX(), -step);
  Send({InputEvent::KeyPress(eng::Key::A, false)});
  EXPECT_FALSE(touch().dragging());
}

TEST_F(InputRouterTest, EscapeAsksToQuitAndF12ForOneScreenshot) {
  Send({InputEvent::KeyPress(eng::Key::F12, true)});
  EXPECT_TRUE(router.TakeScreenshotRequest());
  // Taking the request clears it, so one key press cannot produce two screenshots.
  EXPECT_FALSE(router.TakeScreenshotRequest());
  EXPECT_FALSE(router.quitRequested());
  Send({InputEvent::KeyPress(eng::Key::Escape, true)});
  EXPECT_TRUE(router.quitRequested());
}

}  // namespace
