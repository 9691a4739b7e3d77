#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/DrawList.h"
#include "support/SceneFixture.h"

namespace {

using eng::Vec3;
using eng::gl::DrawList;
using eng::gl::DrawPass;

std::shared_ptr<eng::Material> Toon(const char* shader, eng::Color main) {
  auto m = std::make_shared<eng::Material>(shader);
  m->SetColor("_MainColor", main);
  return m;
}

std::shared_ptr<eng::Material> Flagged(const char* shader, eng::Color main, std::string_view flag) {
  auto m = Toon(shader, main);
  m->SetFloat(flag, 1);
  return m;
}

// A camera at the origin looking along +Z, and objects put in front of it, drawn
// with a few programs as a renderer would hand them over.
class DrawListTest : public testing_support::SceneTest {
 protected:
  static constexpr uint8_t kGround = 1;
  static constexpr uint8_t kPlain = 2;
  static constexpr uint8_t kGroundUntextured = 5;
  DrawListTest() {
    eng::GameObject* cam = scene.CreateObject("Main Camera");
    cam->AddComponent<eng::Camera>();
    list.SetPrograms({{"Toon", false, 0},
                      {"Toon/Ground", true, kGround, kGroundUntextured},
                      {"Toon/Plain", false, kPlain},
                      {"Toon/Jelly", false, 3},
                      {"Toon/Same As Plain", false, kPlain},
                      {"Toon/Ground untextured", false, kGroundUntextured}},
                     0);
  }
  eng::MeshRenderer* Add(const char* mesh, std::shared_ptr<eng::Material> m, Vec3 at) {
    eng::GameObject* go = scene.CreateObject(std::string(mesh));
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<eng::MeshRenderer>();
    r->SetMeshName(mesh);
    r->SetSharedMaterial(std::move(m));
    return r;
  }
  const DrawList& Build() {
    eng::gl::ViewSetup view;
    EXPECT_TRUE(DrawList::SetupView(scene, 9.0f / 16.0f, view));
    list.Build(scene, view, 0);
    return list;
  }
  int Instances(DrawPass pass) const {
    int n = 0;
    for (const auto& b : list.batches())
      if (b.pass == pass) n += static_cast<int>(b.count);
    return n;
  }
  DrawList list;
};

TEST_F(DrawListTest, ObjectsSharingMeshAndTextureAreOneBatchWhateverTheirColours) {
  auto red = Toon("Toon/Plain", {1, 0, 0, 1});
  auto blue = Toon("Toon/Plain", {0, 0, 1, 1});
  for (int i = 0; i < 3; ++i) Add("Cube", red, {float(i), 0, 10});
  for (int i = 0; i < 2; ++i) Add("Cube", blue, {float(i), 1, 12});
  Add("Cube", Toon("Toon/Same As Plain", {1, 1, 0, 1}), {1, 2, 10});
  Add("Cube", Toon("Toon/Jelly", {0, 1, 0, 1}), {0, 2, 10});
  Build();
  ASSERT_EQ(list.batches().size(), 2u) << "one per program";
  const auto& plain = list.batches()[0].program == kPlain ? list.batches()[0] : list.batches()[1];
  EXPECT_EQ(plain.count, 6u);
  // Each instance keeps its own material's colour through its slot.
  std::set<float> slots;
  for (uint32_t i = plain.first; i < plain.first + plain.count; ++i)
    slots.insert(list.instances()[i].material.x);
  EXPECT_EQ(slots.size(), 3u);
  for (float s : slots) {
    const auto& c = list.materials()[static_cast<size_t>(s)].mainColor;
    EXPECT_TRUE((c == eng::Vec4(1, 0, 0, 1)) || (c == eng::Vec4(0, 0, 1, 1)) ||
                (c == eng::Vec4(1, 1, 0, 1)));
  }
}

TEST_F(DrawListTest, WhatTheCameraCannotSeeIsNotDrawnButMayStillCastAShadow) {
  auto m = Toon("Toon/Plain", {1, 1, 1, 1});
  Add("Cube", m, {0, 0, 10});
  Add("Cube", m, {0, 0, -10});   // behind the camera
  Add("Cube", m, {0, 0, 5000});  // beyond the far plane
  // Stands exactly where the visible cube does, so only its disabled state can keep it out of the
  // count.
  Add("Cube", m, {0, 0, 10})->SetEnabled(false);
  Build();
  EXPECT_EQ(Instances(DrawPass::Opaque), 1);
}

// What a surface is comes from its material's flags, never from its shader's name:
// cut-outs first, then what lies below the ground, objects, the ground (higher
// first), the transparent and what is drawn in front. Neither cut-outs, what lies
// below the ground nor the ground itself cast shadows.
TEST_F(DrawListTest, MaterialFlagsDecideThePassesAndTheirOrder) {
  using eng::Material;
  Add("Cube", Flagged("Toon/Plain", {1, 1, 1, 1}, Material::kDrawInFront), {0, 1, 10});
  Add("Cube", Toon("Toon/Ground", {1, 1, 1, 1}), {0, 0, 10});
  Add("Plane", Flagged("Toon/Plain", {0, 0, 1, 1}, Material::kGround), {0, -0.05f, 20});
  auto* road = Add("Plane", Flagged("Toon/Ground", {1, 1, 1, 1}, Material::kGround), {0, 0, 20});
  road->material()->SetMainTexture("Theme/t_bg01_road");
  Add("Cube", Flagged("Toon/Plain", {0, 0, 0, 1}, Material::kBelowGround), {0, -2, 8});
  Add("Cylinder", Flagged("Toon/Plain", {0, 0, 0, 1}, Material::kStencilCutOut), {0, 0, 8});
  Add("Cube", Toon("Toon/Glass", {1, 1, 1, 0.5f}), {1, 0, 10});
  Build();
  std::vector<DrawPass> order;
  for (const auto& b : list.batches()) order.push_back(b.pass);
  EXPECT_EQ(order, (std::vector<DrawPass>{DrawPass::CutOut, DrawPass::BelowGround, DrawPass::Opaque,
                                          DrawPass::Ground, DrawPass::Ground, DrawPass::Transparent,
                                          DrawPass::Front}));
  EXPECT_EQ(list.batches()[3].texture, 0) << "the road, above the edge, comes first";
  EXPECT_EQ(list.unknownShaders().count("Toon/Glass"), 1u);
  EXPECT_EQ(list.batches()[5].program, 0) << "drawn with the fallback program";
  int casters = 0;
  for (const auto& b : list.shadowBatches()) casters += static_cast<int>(b.count);
  EXPECT_EQ(casters, 3) << "the object, the transparent one and the one in front";
}

// A textured program draws a material that gives no texture with its twin that
// samples none, so the white it would have sampled costs nothing.
TEST_F(DrawListTest, AMaterialWithoutATextureIsDrawnByItsProgramsUntexturedTwin) {
  using eng::Material;
  auto* road = Add("Plane", Flagged("Toon/Ground", {1, 1, 1, 1}, Material::kGround), {0, 0, 20});
  road->material()->SetMainTexture("Theme/t_bg01_road");
  Add("Plane", Flagged("Toon/Ground", {0, 0, 1, 1}, Material::kGround), {0, -0.05f, 20});
  Add("Cube", Toon("Toon/Plain", {1, 1, 1, 1}), {0, 1, 10})
      ->material()
      ->SetMainTexture("Theme/t_bg01_obj");
  Build();
  ASSERT_EQ(list.batches().size(), 3u);
  EXPECT_EQ(list.batches()[0].program, kPlain);
  EXPECT_EQ(list.batches()[0].texture, -1) << "an untextured program samples nothing";
  EXPECT_EQ(list.batches()[1].program, kGround);
  EXPECT_EQ(list.batches()[1].texture, 0);
  EXPECT_EQ(list.batches()[2].program, kGroundUntextured);
  EXPECT_EQ(list.batches()[2].texture, -1);
}

// Round shapes small on screen draw with fewer facets, each by its own size: a near
// one keeps its detail in a call of its own while the far ones share the other. Far
// scenery flagged for it always takes the fewer facets.
TEST_F(DrawListTest, RoundShapesSmallOnScreenOrFlaggedUseFewerFacets) {
  auto m = Toon("Toon/Plain", {1, 1, 1, 1});
  Add("Sphere", m, {0, 0, 300});
  Add("Sphere", m, {2, 0, 320});
  Build();
  ASSERT_EQ(list.batches().size(), 1u);
  auto triangles = [&](size_t batch) {
    return list.meshes()[static_cast<size_t>(list.batches()[batch].mesh)]->triangleCount();
  };
  const size_t far = triangles(0);
  Add("Sphere", m, {0, 0, 3});
  Build();
  ASSERT_EQ(list.batches().size(), 2u);
  const auto& near = list.batches()[0].count == 1 ? list.batches()[0] : list.batches()[1];
  EXPECT_EQ(list.batches()[0].count + list.batches()[1].count, 3u);
  EXPECT_LT(far * 2, list.meshes()[static_cast<size_t>(near.mesh)]->triangleCount());

  auto casters = [&] {
    int n = 0;
    for (const auto& b : list.shadowBatches()) n += static_cast<int>(b.count);
    return n;
  };
  const int castersBefore = casters();
  ASSERT_GT(castersBefore, 0);
  auto hills = Flagged("Toon/Plain", {0, 1, 0, 1}, eng::Material::kLowDetail);
  hills->SetFloat(eng::Material::kCastShadows, 0);
  Add("Sphere", hills, {0, 0, 4});
  Build();
  ASSERT_EQ(list.batches().size(), 2u);
  const auto& few = triangles(0) == far ? list.batches()[0] : list.batches()[1];
  EXPECT_EQ(few.count, 3u) << "the flagged near one joins the far pair";
  EXPECT_EQ(casters(), castersBefore) << "and casts no shadow";
}

}  // namespace
