#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "course/CourseRig.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "game/CameraControl.h"
#include "game/SaveManager.h"
#include "hole/Hole.h"
#include "hole/HoleTrigger.h"

namespace course_test {
namespace {

struct EndingCase {
  int tier;
  bool haptics;
};

// What one frame of the ending showed.
struct Shot {
  GameState state;
  int camera;
  std::string lastEffect;
  eng::Vec3 chestPos;
  float chestScale;
  float holeScale;
  bool effect;
  bool special;
  int light;
  int failure;
};

class EndingTest : public CourseTest, public ::testing::WithParamInterface<EndingCase> {
 protected:
  // Plays Ending(tier) from the end view, the haptics switch set as given, and
  // records `frames` frames (shots[0] is before the first).
  std::vector<Shot> Play(int tier, bool haptics, int frames) {
    CourseSpec spec;
    spec.gatePassLevel = -1;
    Launch(spec);
    SaveManager::Instance->SetHaptics(haptics);
    Start();
    gm->EndStage();
    End()->StopSequence(End()->updateSequence);
    const eng::Transform& view = camera->GetCurrentVirtualCamera()->transform();
    landing = view.position() +
              view.forward() * (camera->GetCurrentVirtualCamera()->lens.nearClipPlane + 400) -
              view.up() * 70.0f;
    End()->Ending(tier);
    std::vector<Shot> shots;
    for (int i = 0; i <= frames; ++i) {
      if (i) Frames(1);
      eng::GameObject* chest = End()->chestObject.Get();
      shots.push_back(
          {gm->State(), camera->currentRenderCamera,
           gm->GetHoleObject()->GetHoleTrigger()->lastEffect, chest->transform().position(),
           chest->transform().localScale().x, gm->GetHoleObject()->transform().localScale().x,
           chest->Find("Effect")->activeSelf(), chest->Find("Special Effect")->activeSelf(),
           Pulses(eng::HapticPattern::LightImpact), Pulses(eng::HapticPattern::Failure)});
    }
    return shots;
  }

  eng::Vec3 landing{0, 0, 0};

  template <class Pred>
  static int FirstFrame(const std::vector<Shot>& shots, Pred pred) {
    for (size_t i = 0; i < shots.size(); ++i)
      if (pred(shots[i])) return static_cast<int>(i);
    return -1;
  }
};

constexpr int Frame(double seconds) {
  return static_cast<int>(seconds * 60 + 0.5);
}

// The ending's timeline, held to the frame: the chest jumps at 0.8 s (tier 0) or
// 1.3 s, lands with the clear screen, its effects and the gems 1 s later, and
// breathes 0.75 s after that; only the better chests switch the view and burst at
// the hole. Haptics off changes nothing but the pulses.
TEST_P(EndingTest, TheChestJumpsLandsAndOpensOnTheTiersTimeline) {
  const EndingCase& c = GetParam();
  const bool better = c.tier >= 1;
  const double jump = better ? 1.3 : 0.8;
  const std::vector<Shot> shots = Play(c.tier, c.haptics, Frame(4.5));
  ASSERT_FALSE(shots.empty());

  const int endScene =
      FirstFrame(shots, [](const Shot& s) { return s.state == GameState::END_SCENE; });
  EXPECT_EQ(endScene, Frame(jump + 1.0));
  // The gems leave in the same frame as the clear screen; state first is the
  // callback's order, seen here as the effects and the pulse in that frame.
  EXPECT_EQ(FirstFrame(shots, [](const Shot& s) { return s.effect; }), endScene);
  EXPECT_EQ(FirstFrame(shots, [](const Shot& s) { return s.special; }),
            c.tier == 2 ? endScene : -1);
  // The jump starts from far below the road in the frame the chest leaves the origin.
  const int jumped =
      FirstFrame(shots, [](const Shot& s) { return s.chestPos != eng::Vec3(0, 0, 0); });
  EXPECT_EQ(jumped, Frame(jump));
  ASSERT_GT(jumped, 0);
  EXPECT_LT(shots[static_cast<size_t>(jumped)].chestPos.y, -300);
  // It lands in front of the camera as the view was when the ending began.
  ASSERT_GT(endScene, 0);
  const eng::Vec3 landed = shots[static_cast<size_t>(endScene)].chestPos;
  EXPECT_NEAR(glm::distance(landed, landing), 0, 1e-2f)
      << landed.x << " " << landed.y << " " << landed.z;

  const int chestView = static_cast<int>(CameraType::CHEST);
  const int endView = static_cast<int>(CameraType::END);
  EXPECT_EQ(FirstFrame(shots, [&](const Shot& s) { return s.camera == chestView; }),
            better ? Frame(0.6) : -1);
  if (better) {
    int back = -1;
    for (size_t i = static_cast<size_t>(Frame(0.6)); i < shots.size() && back < 0; ++i)
      if (shots[i].camera == endView) back = static_cast<int>(i);
    EXPECT_EQ(back, Frame(1.0));
  }
  EXPECT_EQ(shots.back().camera, endView);
  EXPECT_EQ(
      FirstFrame(shots, [](const Shot& s) { return s.lastEffect == "Particles/Chest Create"; }),
      better ? Frame(1.3) : -1);

  // The hole shrinks (or, for tier 0, swells) and is back to its size at the end.
  const float s0 = shots[0].holeScale;
  float lo = s0, hi = s0;
  for (const Shot& s : shots) lo = std::min(lo, s.holeScale), hi = std::max(hi, s.holeScale);
  if (better) {
    EXPECT_LT(lo, s0 * 0.5f);
  } else {
    EXPECT_GT(hi, s0 * 1.2f);
  }
  EXPECT_FLOAT_EQ(shots.back().holeScale, s0);

  // Scaled to 35 in the jump, then breathing between 35 and 36.75 from 0.75 s after landing.
  const int breath = Frame(jump + 1.75);
  EXPECT_FLOAT_EQ(shots[static_cast<size_t>(breath - 1)].chestScale, 35);
  float most = 0;
  for (size_t i = static_cast<size_t>(breath); i < shots.size(); ++i) {
    EXPECT_GE(shots[i].chestScale, 35 - 1e-3f);
    EXPECT_LE(shots[i].chestScale, 36.75f + 1e-3f);
    most = std::max(most, shots[i].chestScale);
  }
  EXPECT_NEAR(most, 36.75f, 0.05f);

  const int pulses = c.haptics ? 1 : 0;
  EXPECT_EQ(shots.back().light, pulses);
  EXPECT_EQ(shots.back().failure, pulses);
  if (c.haptics) {
    EXPECT_EQ(FirstFrame(shots, [](const Shot& s) { return s.light > 0; }), Frame(jump));
    EXPECT_EQ(FirstFrame(shots, [](const Shot& s) { return s.failure > 0; }), endScene);
  }
}

INSTANTIATE_TEST_SUITE_P(Tiers, EndingTest,
                         ::testing::Values(EndingCase{0, true}, EndingCase{1, true},
                                           EndingCase{2, true}, EndingCase{2, false}),
                         [](const auto& p) {
                           return "Tier" + std::to_string(p.param.tier) +
                                  (p.param.haptics ? "" : "HapticsOff");
                         });

class EndingAgainTest : public CourseTest {};

TEST_F(EndingAgainTest, ASecondEndingReplacesTheFirstChest) {
  CourseSpec spec;
  spec.gatePassLevel = -1;
  Launch(spec);
  Start();
  gm->EndStage();
  End()->StopSequence(End()->updateSequence);
  End()->Ending(0);
  RunFor(3);
  End()->Ending(1);
  RunFor(3);
  int chests = 0;
  for (size_t i = 0; i < gm->GetStageObject()->transform().childCount(); ++i)
    chests +=
        gm->GetStageObject()->transform().GetChild(i)->gameObject().name().starts_with("Chest");
  EXPECT_EQ(chests, 1);
  EXPECT_EQ(End()->chestObject->name(), "Chest1");
}

}  // namespace
}  // namespace course_test
