#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "app/wiring/GameApp.h"
#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/CameraControl.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "support/SceneFixture.h"

namespace {

// The hole's opening as the player sees it: the width in pixels of its drawn rim,
// projected through the main camera.
float OnScreenWidth(const GameManager& gm) {
  const Hole* hole = gm.GetHoleObject();
  const auto* model =
      hole ? dynamic_cast<const eng::MeshRenderer*>(hole->modelRenderer.Get()) : nullptr;
  const CameraControl* cams = gm.GetCameraControl();
  const eng::Camera* camera = cams ? cams->GetMainCamera() : nullptr;
  if (!model || !model->mesh() || !camera) return 0;
  const eng::Bounds& b = model->mesh()->bounds();
  const eng::Mat4 world = model->transform().LocalToWorldMatrix();
  float left = 1e9f, right = -1e9f;
  constexpr int kRimPoints = 48;
  for (int i = 0; i < kRimPoints; ++i) {
    const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kRimPoints;
    const eng::Vec3 local(b.center.x + b.extents.x * std::cos(a), b.max().y,
                          b.center.z + b.extents.z * std::sin(a));
    const float x = camera->WorldToScreenPoint(eng::Vec3(world * eng::Vec4(local, 1))).x;
    left = std::min(left, x);
    right = std::max(right, x);
  }
  return right - left;
}

struct Sample {
  double t;
  float width;
};

// The smallest ratio of a later width to an earlier one no more than `span` seconds
// before it, over the samples from `from` on.
float SmallestRatioWithin(const std::vector<Sample>& s, size_t from, double span) {
  float smallest = 1;
  for (size_t j = from; j < s.size(); ++j)
    for (size_t i = j; i-- > from && s[j].t - s[i].t <= span + 1e-9;)
      smallest = std::min(smallest, s[j].width / s[i].width);
  return smallest;
}

// A level-up moves the camera back to frame a wider ground, which by itself makes
// the hole smaller on screen just as it grows. The player must see it grow at the
// moment it levels up, and afterwards the view may only widen slowly: a drop of
// more than a twentieth within half a second reads as the hole shrinking.
TEST(LevelUpViewTest, TheHoleGrowsOnScreenAtEachLevelUpAndNeverShrinksFastAfterwards) {
  testing_support::ShippedGameData data;
  AppOptions options;
  options.headless = true;
  options.autoplay = true;
  options.stage = 3;
  options.stages = 1;
  GameSession session(options);
  ASSERT_TRUE(session.Start()) << session.error();

  constexpr double kGrowWindow = 0.6;
  constexpr float kVisibleGrowth = 1.1f;
  constexpr double kSpan = 0.5;
  constexpr float kSlowestDrop = 0.95f;

  std::vector<Sample> samples;
  std::vector<size_t> levelUps;
  std::vector<size_t> bombs;
  int level = -1, gauge = 0;
  size_t playEnd = 0;
  while (session.Step()) {
    const GameManager* gm = GameManager::Instance;
    if (!gm || !gm->GetHoleObject()) continue;
    if (gm->State() != GameState::PLAY) {
      if (!samples.empty() && playEnd == 0) playEnd = samples.size();
      continue;
    }
    samples.push_back({session.gameSeconds(), OnScreenWidth(*gm)});
    if (level >= 0 && gm->GetHoleLevel() > level) levelUps.push_back(samples.size() - 1);
    if (gm->GetHoleLevel() == level && gm->GetHoleSubLevel() < gauge)
      bombs.push_back(samples.size() - 1);
    level = gm->GetHoleLevel();
    gauge = gm->GetHoleSubLevel();
  }
  ASSERT_TRUE(session.error().empty()) << session.error();
  if (playEnd == 0) playEnd = samples.size();
  ASSERT_EQ(levelUps.size(), 2u) << "the built-in player reaches the third level on this stage";
  EXPECT_TRUE(bombs.empty()) << "a bomb shrinks the hole for real; pick a run without one";

  for (size_t k = 0; k < levelUps.size(); ++k) {
    const size_t at = levelUps[k];
    const size_t until = k + 1 < levelUps.size() ? levelUps[k + 1] : playEnd;
    const float before = samples[at - 1].width;
    size_t peak = at;
    for (size_t i = at; i < until && samples[i].t - samples[at].t <= kGrowWindow; ++i)
      if (samples[i].width > samples[peak].width) peak = i;
    const std::vector<Sample> after(samples.begin() + static_cast<std::ptrdiff_t>(peak),
                                    samples.begin() + static_cast<std::ptrdiff_t>(until));
    const float ratio = SmallestRatioWithin(after, 0, kSpan);
    std::printf(
        "level-up %zu at %.2f s: %.1f px before, %.1f px at %.2f s, %.1f px at %.2f s; "
        "smallest ratio within %.1f s afterwards %.3f\n",
        k + 1, samples[at].t, before, samples[peak].width, samples[peak].t,
        samples[until - 1].width, samples[until - 1].t, kSpan, ratio);
    EXPECT_GE(samples[peak].width, kVisibleGrowth * before) << "level-up " << k + 1;
    EXPECT_GE(ratio, kSlowestDrop) << "level-up " << k + 1;
  }
}

}  // namespace
