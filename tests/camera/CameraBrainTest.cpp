#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBlend.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Screen.h"
#include "support/SceneFixture.h"

namespace {

using eng::CameraBlend;
using eng::CameraBrain;
using eng::Vec3;
using eng::VirtualCamera;
using Style = eng::CameraBlend::Style;
using testing_support::SceneTest;

TEST(CameraBlendTest, CurvesRunFromZeroToOneWithTheirShapes) {
  // Cut is left out because its weight is already 1 at time 0. Custom is tried with no keys, so an
  // empty curve must still run from 0 to 1.
  for (Style s : {Style::EaseInOut, Style::EaseIn, Style::EaseOut, Style::HardIn, Style::HardOut,
                  Style::Linear, Style::Custom}) {
    const CameraBlend b{s, 1, {}};
    EXPECT_FLOAT_EQ(b.Weight(0), 0) << static_cast<int>(s);
    EXPECT_FLOAT_EQ(b.Weight(1), 1) << static_cast<int>(s);
    float last = 0;
    for (int i = 1; i <= 20; ++i) {
      const float w = b.Weight(i / 20.0f);
      EXPECT_GE(w, last) << static_cast<int>(s) << " never moves back";
      last = w;
    }
    // Times outside the blend are held at its ends, so a frame that overshoots cannot push the
    // view past its goal.
    EXPECT_FLOAT_EQ(b.Weight(-1), 0);
    EXPECT_FLOAT_EQ(b.Weight(2), 1);
  }
  const CameraBlend easeInOut{Style::EaseInOut, 1, {}};
  // The curve mirrors itself about its middle: the weights at 0.1 and 0.9 add up to 1. A straight
  // line would pass this too, which is why the weight at 0.1 is also checked to be below 0.1.
  for (float t : {0.1f, 0.25f, 0.4f})
    EXPECT_NEAR(easeInOut.Weight(t) + easeInOut.Weight(1 - t), 1, 1e-6f) << t;
  EXPECT_FLOAT_EQ(easeInOut.Weight(0.5f), 0.5f);
  EXPECT_LT(easeInOut.Weight(0.1f), 0.1f);
  // Eased ends start or arrive slowly; straight ends move at full speed.
  auto weight = [](Style s, float t) { return CameraBlend{s, 1, {}}.Weight(t); };
  EXPECT_LT(weight(Style::EaseOut, 0.1f), 0.1f);
  EXPECT_GT(weight(Style::EaseIn, 0.1f), 0.1f);
  EXPECT_LT(weight(Style::HardIn, 0.5f), 0.5f);
  EXPECT_GT(weight(Style::HardOut, 0.5f), 0.5f);

  // The keys are out of time order, so the result must not depend on their order. Values run
  // straight between keys: 0.25 lies half way to the key at 0.5 and gives half of 0.8, while 0.75
  // lies half way between 0.8 and 1.
  const CameraBlend custom{Style::Custom, 1, {{1, 1}, {0, 0}, {0.5f, 0.8f}}};
  EXPECT_FLOAT_EQ(custom.Weight(0.25f), 0.4f);
  EXPECT_FLOAT_EQ(custom.Weight(0.75f), 0.9f);
  EXPECT_TRUE((CameraBlend{Style::Linear, 0, {}}.isCut()));
  EXPECT_FLOAT_EQ((CameraBlend{Style::Cut, 3, {}}.Weight(0)), 1);
}

class CameraBrainTest : public SceneTest {
 protected:
  // The camera helper below takes arguments; keep the fixture's own SetUp visible.
  using SceneTest::SetUp;
  CameraBrainTest() {
    eng::GameObject* main = scene.CreateObject("Main Camera");
    camera = main->AddComponent<eng::Camera>();
    brain = main->AddComponent<CameraBrain>();
    hole = scene.CreateObject("Hole");
  }
  // The active state is set before the component is added, so a camera made with on false has not
  // been active with its VirtualCamera in place.
  VirtualCamera* SetUp(const char* name, Vec3 offset, float fov, bool on) {
    eng::GameObject* go = scene.CreateObject(name);
    go->SetActive(on);
    auto* vc = go->AddComponent<VirtualCamera>();
    vc->follow = hole;
    vc->followOffset = offset;
    vc->lens.fieldOfView = fov;
    return vc;
  }
  // The blend is stored before the active camera changes, so it is in place when the brain next
  // runs. No frame is stepped here; the caller does that.
  void Switch(VirtualCamera* from, VirtualCamera* to, CameraBlend blend) {
    brain->defaultBlend = blend;
    from->gameObject().SetActive(false);
    to->gameObject().SetActive(true);
  }
  Vec3 CameraPosition() const { return camera->transform().position(); }

  eng::Camera* camera;
  CameraBrain* brain;
  eng::GameObject* hole;
};

TEST_F(CameraBrainTest, FirstViewIsTakenAtOnceAndFollowsTheTarget) {
  SetUp("Ready", {0, 8, -14}, 50, true);
  Frames(1);
  EXPECT_EQ(CameraPosition(), Vec3(0, 8, -14));
  EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
  // The offset is added to the target's new position with no lag: (2, 0, 30) plus (0, 8, -14)
  // gives (2, 8, 16) after one frame.
  hole->transform().SetPosition({2, 0, 30});
  Frames(1);
  EXPECT_EQ(CameraPosition(), Vec3(2, 8, 16));
}

TEST_F(CameraBrainTest, LinearBlendIsHalfWayAtHalfTime) {
  VirtualCamera* ready = SetUp("Ready", {0, 8, -14}, 40, true);
  VirtualCamera* play = SetUp("Play", {0, 18, -24}, 60, false);
  Frames(1);
  Switch(ready, play, {Style::Linear, 1.0f, {}});
  RunFor(0.5f);
  EXPECT_TRUE(brain->isBlending());
  // The incoming camera counts as live from the start of the blend, not from its end.
  EXPECT_EQ(brain->liveCamera(), play);
  EXPECT_NEAR(CameraPosition().y, 13, 1e-3f);
  EXPECT_NEAR(CameraPosition().z, -19, 1e-3f);
  EXPECT_NEAR(camera->fieldOfView, 50, 1e-3f);
  RunFor(0.5f);
  EXPECT_FALSE(brain->isBlending());
  EXPECT_EQ(CameraPosition(), Vec3(0, 18, -24));
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
}

// A screen narrower than the portrait layout keeps the set-ups' width in view and
// shows more above and below; a wider one shows their height, as the overlay does.
// Blends run between the set-ups' own lenses, so an interrupted one does not jump.
TEST_F(CameraBrainTest, ANarrowScreenKeepsTheFramedWidthAndBlendsStayContinuous) {
  VirtualCamera* a = SetUp("A", {0, 8, -14}, 40, true);
  VirtualCamera* b = SetUp("B", {0, 18, -24}, 60, false);
  VirtualCamera* c = SetUp("C", {0, 18, -24}, 60, false);
  const auto halfWidth = [&] {
    return std::tan(glm::radians(camera->fieldOfView) * 0.5f) * camera->aspect();
  };
  struct Shape {
    int w, h;
    float fov;  // the field of view set-up A is drawn with
  };
  for (const Shape s : {Shape{1080, 1920, 40}, {3413, 1920, 40}, {1080, 2337, -1}}) {
    eng::Screen::SetSize(s.w, s.h);
    Frames(1);
    if (s.fov > 0) {
      EXPECT_FLOAT_EQ(camera->fieldOfView, s.fov) << s.w << "x" << s.h;
    } else {
      EXPECT_NEAR(halfWidth(), std::tan(glm::radians(20.0f)) * CameraBrain::kFramedAspect, 1e-5f);
      EXPECT_GT(camera->fieldOfView, 40);
    }
  }
  Switch(a, b, {Style::Linear, 1.0f, {}});
  RunFor(0.5f);
  const float midway = camera->fieldOfView;
  EXPECT_NEAR(midway, CameraBrain::FitWidth(50, camera->aspect()), 1e-3f);
  Switch(b, c, {Style::Linear, 1.0f, {}});
  Frames(1);
  EXPECT_NEAR(camera->fieldOfView, CameraBrain::FitWidth(50 + 10 / 60.0f, camera->aspect()), 1e-3f);
  eng::Screen::ResetSize();
}

TEST_F(CameraBrainTest, CutAndZeroLengthBlendShowTheNewViewInTheSameFrame) {
  VirtualCamera* a = SetUp("A", {0, 8, -14}, 40, true);
  VirtualCamera* b = SetUp("B", {0, 100, -230}, 40, false);
  Frames(1);
  // The style wins over the length here: a Cut of 5 seconds still finishes in one frame.
  Switch(a, b, {Style::Cut, 5.0f, {}});
  Frames(1);
  EXPECT_EQ(CameraPosition(), Vec3(0, 100, -230));
  Switch(b, a, {Style::Linear, 0.0f, {}});
  Frames(1);
  EXPECT_EQ(CameraPosition(), Vec3(0, 8, -14));
  EXPECT_FALSE(brain->isBlending());
}

TEST_F(CameraBrainTest, InterruptedBlendStartsFromWhatIsOnScreen) {
  VirtualCamera* a = SetUp("A", {0, 0, 0}, 60, true);
  VirtualCamera* b = SetUp("B", {0, 10, 0}, 60, false);
  VirtualCamera* c = SetUp("C", {0, 20, 0}, 60, false);
  Frames(1);
  Switch(a, b, {Style::Linear, 1.0f, {}});
  RunFor(0.5f);
  // About 5, half way from 0 to 10. The next blend must leave from there and reach about 5.25 in
  // one frame; leaving from B's own view would give about 10.17.
  const float midway = CameraPosition().y;
  Switch(b, c, {Style::Linear, 1.0f, {}});
  Frames(1);
  // One frame into the new blend: a sixtieth of the way from where the camera was.
  EXPECT_NEAR(CameraPosition().y, midway + (20 - midway) / 60.0f, 1e-3f);
}

// A change that lands in the middle of a blend has no set-up to blend from; the view
// it starts from still rides along with the hole, or a hole rolling on at speed would
// draw away from the camera until the new view took over.
TEST_F(CameraBrainTest, InterruptedBlendBehindAMovingHoleKeepsUpWithIt) {
  VirtualCamera* a = SetUp("A", {0, 10, -10}, 60, true);
  VirtualCamera* b = SetUp("B", {0, 20, -20}, 60, false);
  VirtualCamera* c = SetUp("C", {0, 30, -30}, 60, false);
  Frames(1);
  Switch(a, b, {Style::Linear, 1.0f, {}});
  RunFor(0.5f);
  const Vec3 behind = CameraPosition() - hole->transform().position();
  Switch(b, c, {Style::Linear, 1.0f, {}});
  for (int i = 0; i < 30; ++i) {
    hole->transform().SetPosition(hole->transform().position() + Vec3(0, 0, 0.5f));
    Frames(1);
  }
  const float w = brain->blendWeight();
  const Vec3 expected = hole->transform().position() + behind + (Vec3(0, 30, -30) - behind) * w;
  // The view on screen was placed before the hole's move in the frame of the switch;
  // left behind, the camera would trail by fifteen.
  EXPECT_NEAR(CameraPosition().z, expected.z, 0.5f);
  EXPECT_NEAR(CameraPosition().y, expected.y, 1e-3f);
}

TEST_F(CameraBrainTest, LookAtTurnsTheViewTowardItsTarget) {
  VirtualCamera* vc = SetUp("End", {0, 10, -10}, 60, true);
  vc->lookAt = hole;
  // The camera sits at the target plus its offset, (0, 10, 40), so the direction to the target is
  // (0, -10, 10) before scaling.
  hole->transform().SetPosition({0, 0, 50});
  Frames(1);
  const Vec3 toHole = glm::normalize(Vec3(0, -10, 10));
  const Vec3 forward = camera->transform().forward();
  EXPECT_NEAR(glm::dot(forward, toHole), 1, 1e-4f);
  EXPECT_NEAR(camera->WorldToScreenPoint(hole->transform().position()).x, 540, 1e-2f);
}

TEST_F(CameraBrainTest, HighestPriorityThenLastSwitchedOnIsLive) {
  VirtualCamera* a = SetUp("A", {0, 1, 0}, 60, true);
  VirtualCamera* b = SetUp("B", {0, 2, 0}, 60, true);
  Frames(1);
  EXPECT_EQ(brain->liveCamera(), b);
  // With equal priorities the later camera, B, was live. A higher priority overrides that order
  // without switching anything on or off.
  a->priority = 20;
  Frames(1);
  EXPECT_EQ(brain->liveCamera(), a);
  a->gameObject().SetActive(false);
  b->gameObject().SetActive(false);
  Frames(1);
  EXPECT_EQ(brain->liveCamera(), nullptr);
  scene.DestroyImmediate(&a->gameObject());
  b->gameObject().SetActive(true);
  Frames(1);
  EXPECT_EQ(brain->liveCamera(), b);
}

}  // namespace
