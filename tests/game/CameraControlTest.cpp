/*
 * Builds a camera rig from JSON, aims it at a hole object and checks how CameraControl's requests
 * reach the set-ups and the brain. Every set-up has its own follow height and field of view, so
 * the main camera's position tells which view is showing. A request changes the active set-up and
 * the brain's default blend at once, while the picture moves only when frames run; hence the tests
 * step frames before they read the camera's position.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Template.h"
#include "game/CameraControl.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

using eng::Vec3;
using eng::VirtualCamera;
using Style = eng::CameraBlend::Style;
using testing_support::SceneTest;

constexpr int kSetUps = 9;

// The game scene's rig as a template: the main camera with its brain, the nine
// set-ups in CameraType order (only the ready view on) and the camera control.
std::string RigJson() {
  eng::Json cameras = eng::Json::array();
  eng::Json refs = eng::Json::array();
  for (int i = 0; i < kSetUps; ++i) {
    const std::string name = "Set-up " + std::to_string(i);
    cameras.push_back({{"name", name},
                       {"active", i == 0},
                       {"components",
                        {{{"type", "VirtualCamera"},
                          {"followOffset", {0, 10.0 * (i + 1), -14}},
                          {"lens", {{"fieldOfView", 40 + i}}}}}}});
    // The position in this list is the index a CameraType is cast to, and the path must match the
    // child names built under "Cameras" below.
    refs.push_back("Cameras/" + name);
  }
  eng::Json rig = {{"name", "Rig"},
                   {"components",
                    {{{"type", "CameraControl"},
                      {"virtualCameras", refs},
                      {"cameraBrain", "Main Camera"},
                      {"mainCamera", "Main Camera"}}}},
                   {"children",
                    {{{"name", "Main Camera"},
                      {"components", {{{"type", "Camera"}}, {{"type", "CameraBrain"}}}}},
                     {{"name", "Cameras"}, {"children", cameras}}}}};
  return rig.dump();
}

class CameraControlTest : public SceneTest {
 protected:
  // The camera helper below takes arguments; keep the fixture's own SetUp visible.
  using SceneTest::SetUp;
  // The base class is constructed first, so the scene already exists here. Setup gives the set-ups
  // their follow target before the single frame that places the camera; that frame puts it at (1,
  // 0, 5) + (0, 10, -14) = (1, 10, -9).
  CameraControlTest() {
    auto tmpl = eng::Template::Parse(RigJson(), "rig.json");
    rig = eng::Instantiate(scene, *tmpl);
    control = rig->GetComponent<CameraControl>();
    hole = scene.CreateObject("Hole");
    hole->transform().SetPosition({1, 0, 5});
    control->Setup(hole);
    Frames(1);
  }
  // The index is not range-checked here, so pass only types that have an entry in the list.
  VirtualCamera* SetUp(CameraType t) const {
    return control->virtualCameras[static_cast<size_t>(t)].Get();
  }
  int SwitchedOn() const {
    int on = 0;
    for (const auto& vc : control->virtualCameras) on += vc->gameObject().activeSelf() ? 1 : 0;
    return on;
  }
  Vec3 CameraPosition() const { return control->GetMainCamera()->transform().position(); }

  eng::GameObject* rig = nullptr;
  CameraControl* control = nullptr;
  eng::GameObject* hole = nullptr;
};

TEST_F(CameraControlTest, TheSceneRigIsWiredFromItsTemplate) {
  ASSERT_EQ(control->virtualCameras.size(), static_cast<size_t>(kSetUps));
  EXPECT_EQ(control->GetMainCamera(), rig->Find("Main Camera")->GetComponent<eng::Camera>());
  EXPECT_EQ(control->cameraBrain.Get(), rig->Find("Main Camera")->GetComponent<eng::CameraBrain>());
  EXPECT_EQ(control->currentRenderCamera, 0);
  EXPECT_EQ(control->GetCurrentVirtualCamera(), SetUp(CameraType::LEVEL1_READY));
  // The ready view is on screen from the first frame.
  EXPECT_EQ(CameraPosition(), Vec3(1, 10, -9));
}

TEST_F(CameraControlTest, ExactlyTheLastRequestedSetUpIsOn) {
  // END comes up twice with CHEST between, so going back to a set-up used earlier is covered too.
  const CameraType requests[] = {CameraType::LEVEL1,       CameraType::LEVEL2, CameraType::LEVEL3,
                                 CameraType::LEVEL2_DEATH, CameraType::END,    CameraType::CHEST,
                                 CameraType::END};
  for (CameraType t : requests) {
    control->ActionCamChange(t, 1.0f, Style::Linear);
    // Three frames are far less than the one-second blend, so each later request arrives while the
    // previous blend is still running.
    Frames(3);
    EXPECT_EQ(SwitchedOn(), 1);
    EXPECT_TRUE(SetUp(t)->gameObject().activeSelf());
    EXPECT_EQ(control->GetCurrentVirtualCamera(), SetUp(t));
    EXPECT_EQ(control->currentRenderCamera, static_cast<int>(t));
  }
  // The brain already names the target as its live camera although the blend towards it has not
  // finished.
  EXPECT_EQ(control->cameraBrain->liveCamera(), SetUp(CameraType::END));
}

TEST_F(CameraControlTest, RequestCarriesItsBlendToTheBrain) {
  control->ActionCamChange(CameraType::LEVEL1, 1.0f, Style::Linear);
  // Read before any frame runs: the request itself writes the blend, not the brain's next update.
  const eng::CameraBlend& blend = control->cameraBrain->defaultBlend;
  EXPECT_EQ(blend.style, Style::Linear);
  EXPECT_FLOAT_EQ(blend.time, 1.0f);
  EXPECT_TRUE(blend.customCurve.empty());
  RunFor(0.5f);
  // Half way from the ready view (y 10) to the play view (y 20).
  EXPECT_NEAR(CameraPosition().y, 15, 1e-3f);
  // The full second has now passed, so the position is compared exactly: a finished blend leaves
  // no remainder.
  RunFor(0.5f);
  EXPECT_EQ(CameraPosition(), Vec3(1, 20, -9));

  control->ActionCamChange(CameraType::CHEST, 0.3f, Style::EaseOut);
  EXPECT_EQ(control->cameraBrain->defaultBlend.style, Style::EaseOut);
  EXPECT_FLOAT_EQ(control->cameraBrain->defaultBlend.time, 0.3f);
}

TEST_F(CameraControlTest, ZeroDurationShowsTheNewViewInTheNextFrame) {
  control->ActionCamChange(CameraType::LEVEL2_READY, 0.0f, Style::Linear);
  Frames(1);
  // LEVEL2_READY has index 3, which gives height 10 * (3 + 1) = 40 and field of view 40 + 3 = 43.
  EXPECT_EQ(CameraPosition(), Vec3(1, 40, -9));
  EXPECT_FLOAT_EQ(control->GetMainCamera()->fieldOfView, 43);
}

TEST_F(CameraControlTest, AskingForTheSetUpThatIsOnSwitchesItOffAndOnAgain) {
  VirtualCamera* ready = SetUp(CameraType::LEVEL1_READY);
  // The end state looks the same as the start, so the growing activation order is the evidence
  // that the set-up was switched off and on.
  const uint64_t before = ready->activationOrder();
  control->ActionCamChange(CameraType::LEVEL1_READY, 2.5f, Style::EaseInOut);
  EXPECT_GT(ready->activationOrder(), before) << "it went off and on again";
  EXPECT_TRUE(ready->gameObject().activeSelf());
  EXPECT_EQ(SwitchedOn(), 1);
  EXPECT_FLOAT_EQ(control->cameraBrain->defaultBlend.time, 2.5f);
  Frames(1);
  EXPECT_FALSE(control->cameraBrain->isBlending()) << "the view has not changed";
}

TEST_F(CameraControlTest, SetupRetargetsEverySetUpSwitchedOffOnesToo) {
  eng::GameObject* other = scene.CreateObject("Other Hole");
  control->Setup(other);
  // Checked before any switch, so the set-ups that are off must have received the new target from
  // Setup itself.
  for (const auto& vc : control->virtualCameras) EXPECT_EQ(vc->follow.Get(), other);
  other->transform().SetPosition({0, 0, 100});
  control->ActionCamChange(CameraType::END, 0.0f, Style::Linear);
  Frames(1);
  // END has index 7: height 10 * 8 = 80, and z is 100 - 14 = 86.
  EXPECT_EQ(CameraPosition(), Vec3(0, 80, 86));
}

TEST_F(CameraControlTest, ATypeWithoutASetUpIsIgnoredAndLogged) {
  control->ActionCamChange(CameraType::LEVEL2, 1.0f, Style::Linear);
  LogCapture log;
  control->ActionCamChange(static_cast<CameraType>(12), 0.0f, Style::Linear);
  EXPECT_TRUE(log.Contains("no camera set-up for camera type 12"));
  // The second way to have no set-up: index 8 is within the list, but the object behind it is
  // gone.
  scene.DestroyImmediate(&SetUp(CameraType::CHEST)->gameObject());
  control->ActionCamChange(CameraType::CHEST, 0.0f, Style::Linear);
  EXPECT_TRUE(log.Contains("camera type 8"));
  // The view stays where it was.
  EXPECT_EQ(control->currentRenderCamera, static_cast<int>(CameraType::LEVEL2));
  EXPECT_TRUE(SetUp(CameraType::LEVEL2)->gameObject().activeSelf());
  // Still the time from the LEVEL2 request, not 0, so a refused request leaves the brain's blend
  // alone as well.
  EXPECT_FLOAT_EQ(control->cameraBrain->defaultBlend.time, 1.0f);
}

// Both views keep following a hole that rolls on during the blend, so the camera
// stays on its way between the two offsets instead of falling behind the hole.
TEST_F(CameraControlTest, ABlendBehindAMovingHoleFollowsItFromBothViews) {
  // A cut with no blend, so that LEVEL1 is fully settled as the view the next blend starts from.
  control->ActionCamChange(CameraType::LEVEL1, 0.0f, Style::Linear);
  Frames(1);
  control->ActionCamChange(CameraType::LEVEL2, 1.0f, Style::Linear);
  for (int i = 0; i < 30; ++i) {
    hole->transform().SetPosition(hole->transform().position() + Vec3(0, 0, 0.5f));
    Frames(1);
  }
  const float w = control->cameraBrain->blendWeight();
  // Near either end of the blend one view would dominate and the comparison would prove little
  // about the other.
  ASSERT_GT(w, 0.4f);
  ASSERT_LT(w, 0.6f);
  const Vec3 from = hole->transform().position() + Vec3(0, 20, -14);
  const Vec3 to = hole->transform().position() + Vec3(0, 50, -14);
  // The hole has rolled from z 5 to z 20, and both offsets have z -14, so z is 6 at any weight. A
  // starting view frozen at z -9 would give about -1.5 half way. At weight 0.5 the height is 35.
  const Vec3 expected = from + (to - from) * w;
  EXPECT_NEAR(CameraPosition().z, expected.z, 1e-3f) << "the camera keeps up with the hole";
  EXPECT_NEAR(CameraPosition().y, expected.y, 1e-3f);
}

}  // namespace
