/*
 * Renders small scenes through a real GL context and checks the pixels and draw call counts that
 * come back, to pin down how canvases standing in the world are placed, culled, hidden, faded,
 * batched and cut. The fixture builds a camera and a red sign; a test moves or adds objects, then
 * calls Draw, which renders the scene and returns a Frame. Expected places come from projecting
 * world points through the same camera and looking up those pixels. Draw counts are compared with
 * a baseline taken while the sign is inactive, so whatever else the scene draws cancels out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace {

using eng::Vec3;

constexpr int kW = 270, kH = 480;

// A camera at the origin looking along +Z at a grey sky, and one canvas standing in
// the world: a 100 x 100 picture laid out at 0.01 units a pixel, a unit square.
class WorldCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context = eng::gl::EglContext::Create(kW, kH, error);
    ASSERT_TRUE(context) << error;
    // GL calls need a current context, so this comes before the renderer's Init.
    context->Bind();
    eng::Screen::SetSize(kW, kH);
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
    ASSERT_TRUE(renderer.Init(error)) << error;
    camera = scene.CreateObject("Main Camera")->AddComponent<eng::Camera>();
    sign = scene.CreateObject("Sign");
    sign->AddComponent<eng::Canvas>()->renderMode = eng::Canvas::RenderMode::WorldSpace;
    sign->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    sign->AddComponent<eng::RectTransform>()->sizeDelta = {100, 100};
    sign->AddComponent<eng::Image>()->color = {1, 0, 0, 1};
  }
  // The screen size is set through a static call, so it would otherwise carry over into later
  // tests in the same process.
  void TearDown() override { eng::Screen::ResetSize(); }

  struct Frame {
    std::vector<unsigned char> rgba;
    int drawCalls = 0;
    // Takes y counted up from the bottom, as the projected points are, while rows in rgba run from
    // the top: y = 0 reads row 479. Points outside the image count as not red, so a check for
    // absence needs a point known to be on screen.
    bool Red(int x, int y) const {
      if (x < 0 || y < 0 || x >= kW || y >= kH) return false;
      const unsigned char* p = &rgba[static_cast<size_t>(((kH - 1 - y) * kW + x) * 4)];
      return p[0] > 200 && p[1] < 60 && p[2] < 60;
    }
    int RedPixels() const {
      int n = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) n += Red(x, y);
      return n;
    }
    // Lit pixels along the screen row y (y up from the bottom).
    int RedAcross(int y) const {
      int n = 0;
      for (int x = 0; x < kW; ++x) n += Red(x, y);
      return n;
    }
  };
  // Returns its own copy of the pixels, so an earlier Frame stays valid after the scene changes
  // and is drawn again.
  Frame Draw() {
    context->Bind();
    Frame f;
    f.drawCalls = renderer.Render(scene, kW, kH).drawCalls;
    f.rgba = renderer.ReadPixels(kW, kH);
    return f;
  }

  // Declared before the renderer and the scene because members are destroyed in reverse order: the
  // context must outlive whatever they release.
  std::unique_ptr<eng::gl::EglContext> context;
  eng::gl::GlRenderer renderer;
  eng::Scene scene;
  eng::Camera* camera = nullptr;
  eng::GameObject* sign = nullptr;
};

TEST_F(WorldCanvasTest, APictureIsSeenWhereTheCameraPutsItAtTheSizeItsDistanceGives) {
  struct Case {
    Vec3 at;
    float expectedWidth;  // pixels across: the unit square's size at that distance
  };
  // At distance d a unit spans kH / (2 d tan 30 degrees) pixels.
  const Case cases[] = {{{0, 0, 5}, 83.1f}, {{1.5f, -1, 10}, 41.6f}, {{-3, 2, 20}, 20.8f}};
  for (const Case& c : cases) {
    sign->transform().SetPosition(c.at);
    const Frame f = Draw();
    const Vec3 s = camera->WorldToScreenPoint(c.at);
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    EXPECT_TRUE(f.Red(x, y)) << "at z " << c.at.z;
    EXPECT_NEAR(f.RedAcross(y), c.expectedWidth, 3) << "at z " << c.at.z;
    // The sign is parallel to the image plane, so it stays square even off centre: 83 pixels
    // across means 83 rows and 6889 red pixels. Clipping or stray red breaks the equality.
    EXPECT_EQ(f.RedPixels(), f.RedAcross(y) * f.RedAcross(y)) << "one square, nothing else";
  }
}

TEST_F(WorldCanvasTest, NothingIsDrawnForACanvasBehindTheCameraOffTheScreenOrInTheOverlay) {
  sign->SetActive(false);
  const int worldOnly = Draw().drawCalls;
  sign->SetActive(true);
  sign->transform().SetPosition({0, 0, 5});
  EXPECT_EQ(Draw().drawCalls, worldOnly + 1);
  // At distance 5 the view reaches about 1.6 units sideways and 2.9 up or down, so 40 and -30 are
  // well outside. The last position is straight ahead and must be dropped for its distance alone.
  for (const Vec3 at : {Vec3(0, 0, -5), Vec3(40, 0, 5), Vec3(0, -30, 5), Vec3(0, 0, 2000)}) {
    sign->transform().SetPosition(at);
    const Frame f = Draw();
    EXPECT_EQ(f.RedPixels(), 0) << at.x << " " << at.y << " " << at.z;
    EXPECT_EQ(f.drawCalls, worldOnly) << "culled before any work: " << at.z;
  }
  // A sign taken from the road into the screen overlay belongs to the overlay now.
  eng::GameObject* overlay = scene.CreateObject("Overlay");
  overlay->AddComponent<eng::Canvas>();
  // Back where it cost one call above, so only the change of parent can explain the missing call.
  sign->transform().SetPosition({0, 0, 5});
  sign->transform().SetParent(&overlay->transform(), true);
  EXPECT_EQ(Draw().drawCalls, worldOnly);
}

TEST_F(WorldCanvasTest, WhatStandsInFrontHidesItAndTextIsDrawnOnIt) {
  sign->transform().SetPosition({0, 0, 10});
  eng::GameObject* label = scene.CreateObject("Label", &sign->transform());
  label->AddComponent<eng::RectTransform>()->sizeDelta = {100, 100};
  auto* text = label->AddComponent<eng::Text>();
  text->text = "8";
  text->fontSize = 90;
  text->color = {0, 1, 0, 1};
  Frame f = Draw();
  int green = 0;
  for (size_t i = 0; i < f.rgba.size(); i += 4)
    green += f.rgba[i + 1] > 200 && f.rgba[i] < 60 && f.rgba[i + 2] < 60;
  EXPECT_GT(green, 100) << "the letter over the picture";

  // A box between the camera and the canvas's left half.
  eng::GameObject* wall = scene.CreateObject("Wall");
  wall->transform().SetPosition({-0.5f, 0, 6});
  wall->transform().SetLocalScale({1, 3, 0.2f});
  auto* r = wall->AddComponent<eng::MeshRenderer>();
  r->SetMeshName("Cube");
  auto grey = std::make_shared<eng::Material>("Toon/Plain");
  grey->SetColor("_MainColor", {0.5f, 0.5f, 0.5f, 1});
  r->SetSharedMaterial(grey);
  // With the green letter gone, a point that isn't red can only be hidden by the wall.
  text->SetEnabled(false);
  f = Draw();
  // The line of sight to x = -0.3 at depth 10 crosses depth 6 at x = -0.18, behind the wall that
  // ends at x = 0; its mirror point passes clear at 0.18.
  const Vec3 left = camera->WorldToScreenPoint({-0.3f, 0.3f, 10});
  const Vec3 right = camera->WorldToScreenPoint({0.3f, 0.3f, 10});
  EXPECT_FALSE(f.Red(static_cast<int>(left.x), static_cast<int>(left.y)));
  EXPECT_TRUE(f.Red(static_cast<int>(right.x), static_cast<int>(right.y)));
}

TEST_F(WorldCanvasTest, FarAwayItMeltsIntoTheHorizonAsTheWorldDoes) {
  // Ten units wide, the sign still spans about 28 pixels at distance 150, so the sampled centre
  // lies well inside it.
  sign->transform().SetLocalScale({0.1f, 0.1f, 0.1f});
  auto centre = [&](float z) {
    sign->transform().SetPosition({0, 0, z});
    const Frame f = Draw();
    const Vec3 s = camera->WorldToScreenPoint({0, 0, z});
    const size_t i =
        static_cast<size_t>(((kH - 1 - static_cast<int>(s.y)) * kW + static_cast<int>(s.x)) * 4);
    return std::vector<int>{f.rgba[i], f.rgba[i + 1], f.rgba[i + 2]};
  };
  const auto near = centre(20);
  EXPECT_GT(near[0], 240);
  EXPECT_LT(near[1], 10);
  const auto far = centre(150);
  // Red must stay high while green and blue rise, so merely darkening the sign would not pass.
  EXPECT_GT(far[0], 240);
  EXPECT_GT(far[1], 80) << "halfway to the horizon's pale blue";
  EXPECT_GT(far[2], 80);
}

// Looking straight down at labels painted on the ground (canvases facing the sky).
TEST_F(WorldCanvasTest, GroundLabelsShareTheirDrawCallsAndTheHolesOpeningCutsThem) {
  camera->transform().SetPosition({0, 12, 0});
  camera->transform().SetRotation(eng::Quat(glm::radians(Vec3(90, 0, 0))));
  sign->SetActive(false);
  const int worldOnly = Draw().drawCalls;
  // Five separate canvases with different strings, 1.4 units tall and 2 apart, all within view.
  // Drawn one by one, their outlines and letters would add ten calls.
  for (int i = 0; i < 5; ++i) {
    eng::GameObject* canvas = scene.CreateObject("Marking");
    canvas->AddComponent<eng::Canvas>()->renderMode = eng::Canvas::RenderMode::WorldSpace;
    canvas->transform().SetPosition({-2, 0.05f, -4.0f + 2 * static_cast<float>(i)});
    canvas->transform().SetRotation(eng::Quat(glm::radians(Vec3(90, 0, 0))));
    canvas->transform().SetLocalScale({0.02f, 0.02f, 0.02f});
    eng::GameObject* label = scene.CreateObject("Size", &canvas->transform());
    label->AddComponent<eng::RectTransform>()->sizeDelta = {160, 70};
    auto* text = label->AddComponent<eng::Text>();
    text->text = std::to_string(i) + ".0m";
    text->fontSize = 48;
    text->outlineColor = {0, 0, 0, 1};
    text->outlineWidth = 3;
  }
  EXPECT_EQ(Draw().drawCalls, worldOnly + 2) << "every outline in one call, every letter in one";

  // A red marking two units wide over an opening one unit wide.
  sign->SetActive(true);
  sign->transform().SetPosition({2, 0.05f, 0});
  sign->transform().SetRotation(eng::Quat(glm::radians(Vec3(90, 0, 0))));
  sign->transform().SetLocalScale({0.02f, 0.02f, 0.02f});
  eng::GameObject* hole = scene.CreateObject("Hole");
  hole->transform().SetPosition({2, 0, 0});
  hole->transform().SetLocalScale({1, 0.02f, 1});
  auto* r = hole->AddComponent<eng::MeshRenderer>();
  r->SetMeshName("Cylinder");
  auto opening = std::make_shared<eng::Material>("Toon/Plain");
  opening->SetFloat(eng::Material::kStencilCutOut, 1);
  r->SetSharedMaterial(opening);
  const Frame f = Draw();
  const Vec3 centre = camera->WorldToScreenPoint({2, 0, 0});
  // 0.8 from the centre along both axes: inside the marking's half width of 1, outside the
  // opening's radius of 0.5.
  const Vec3 aside = camera->WorldToScreenPoint({2.8f, 0, 0.8f});
  EXPECT_FALSE(f.Red(static_cast<int>(centre.x), static_cast<int>(centre.y)));
  EXPECT_TRUE(f.Red(static_cast<int>(aside.x), static_cast<int>(aside.y)));
}

}  // namespace
