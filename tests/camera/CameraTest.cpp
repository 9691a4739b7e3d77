/*
 * Checks the camera's conversions between world, screen and viewport points against hand-made
 * geometry and against its own matrices. Each test poses one camera, converts a point and compares
 * the result within a small tolerance. Screen points carry the depth along the view direction in
 * z, and that depth is what makes the way back to the world possible.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/ui/Screen.h"
#include "support/SceneFixture.h"

namespace {

using eng::Camera;
using eng::Vec3;
using testing_support::SceneTest;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

class CameraTest : public SceneTest {
 protected:
  // The screen size is shared static state that one test changes, so it is put back before another
  // test can read it.
  ~CameraTest() override { eng::Screen::ResetSize(); }
  Camera* cam = scene.CreateObject("Main Camera")->AddComponent<Camera>();
};

TEST_F(CameraTest, PointStraightAheadLandsAtTheScreenCentre) {
  // A camera behind and above the hole, looking down at it.
  cam->transform().SetPosition({3, 8, -14});
  cam->transform().SetEulerAngles({30, 10, 0});
  // Going 25 units along the forward axis must give a depth of 25 at the middle of the 1080 by
  // 1920 screen, whatever the rotation.
  const Vec3 ahead = cam->transform().position() + cam->transform().forward() * 25.0f;
  ExpectNear(cam->WorldToScreenPoint(ahead), {540, 960, 25}, 1e-2f);
}

TEST_F(CameraTest, ScreenAxesRunRightAndUpFromTheBottomLeft) {
  // The field of view is vertical, so the half height comes straight from its tangent and the half
  // width follows by the aspect.
  const float tanHalf = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
  const float depth = 10;
  const float halfHeight = depth * tanHalf;
  const float halfWidth = halfHeight * cam->aspect();
  ExpectNear(cam->WorldToScreenPoint({halfWidth, 0, depth}), {1080, 960, depth}, 1e-2f);
  ExpectNear(cam->WorldToScreenPoint({-halfWidth, -halfHeight, depth}), {0, 0, depth}, 1e-2f);
  ExpectNear(cam->WorldToScreenPoint({0, halfHeight, depth}), {540, 1920, depth}, 1e-2f);
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0) << "behind the camera";

  // The aspect follows the screen.
  eng::Screen::SetSize(1920, 1080);
  EXPECT_FLOAT_EQ(cam->aspect(), 1920.0f / 1080.0f);
  // The same point still touches the top edge after the resize, because a new aspect changes the
  // width of the view and not its height.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, halfHeight, depth}).y, 1080, 1e-2f);
}

TEST_F(CameraTest, ScreenToWorldUndoesWorldToScreen) {
  cam->transform().SetPosition({0, 100, -230});
  cam->transform().SetEulerAngles({25, 0, 0});
  const Vec3 world{12, 3, 40};
  const Vec3 screen = cam->WorldToScreenPoint(world);
  ExpectNear(cam->ScreenToWorldPoint(screen), world, 1e-2f);
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithTheScreenConversion) {
  cam->transform().SetPosition({1, 6, -10});
  cam->transform().SetEulerAngles({20, -15, 0});
  const Vec3 world{4, 0, 12};
  const eng::Vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * eng::Vec4(world, 1);
  const Vec3 viewport = cam->WorldToViewportPoint(world);
  // Clip coordinates divided by w run from -1 to 1; adding 1 and halving maps them to the
  // viewport's 0 to 1. Undivided w is the depth.
  EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f, viewport.x, 1e-4f);
  EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f, viewport.y, 1e-4f);
  EXPECT_NEAR(clip.w, viewport.z, 1e-3f);
}

}  // namespace
