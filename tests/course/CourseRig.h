#pragma once

#include <string>
#include <vector>

#include "course/StageCheckPoint.h"
#include "engine/core/Template.h"
#include "engine/input/Haptics.h"
#include "game/GameManager.h"
#include "support/SceneFixture.h"

class CameraControl;
class VeerManualTranslate;
namespace eng {
class Animator;
class CameraBrain;
}  // namespace eng

namespace course_test {

// What the test stage holds: one gate (when gatePassLevel >= 0) and the end.
struct CourseSpec {
  int gatePassLevel = 1;
  float gateOffsetZ = -4;
  int endPoints = StageCheckPoint::kEndPointCount;
  int endEffects = StageCheckPoint::kEndPointCount;
  bool rankOnEveryPoint = true;
  int endTheme = 0;
  bool chests = true;
};

// Course lengths of the test stage: the hole starts at z 0 at x 3.
constexpr float kGateZ = 20;
constexpr float kStoneZ = 23;
constexpr float kStoneSize = 4;
constexpr float kEndZ = 60;
constexpr float kFirstPointZ = kEndZ + 4;
constexpr float kPointStep = 2;

eng::Json StageJson(const CourseSpec& spec);

// A game scene around one test stage: save data, game manager, the camera rig
// with its nine set-ups, an object pool, haptics recorded.
class CourseTest : public testing_support::SceneTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the stage and the chests, then lets the game manager prepare it.
  void Launch(const CourseSpec& spec = {});
  void Start() { gm->StartStage(); }
  // The hole's level and, on the last level, its end score (one gauge point per rank).
  void SetHole(int level, int endScore = 0);
  // Frames until pred holds or `seconds` have passed; whether it held.
  template <class Pred>
  bool RunUntil(Pred pred, float seconds = 30) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !pred(); ++i) Frames(1);
    return pred();
  }

  float HoleZ() const;
  eng::Vec3 HolePos() const;
  eng::GameObject* Find(const std::string& path) const;
  StageCheckPoint* Gate() const;
  StageCheckPoint* End() const;
  eng::Animator* StoneAnimator() const;
  eng::GameObject* Rock() const;
  VeerManualTranslate* Steering() const;
  bool Fired(const std::string& trigger) const;
  int Pulses(eng::HapticPattern pattern) const;
  int LitEndEffects() const;

  testing_support::TempDir assets;
  testing_support::TempDir data;
  GameManager* gm = nullptr;
  CameraControl* camera = nullptr;
  eng::CameraBrain* brain = nullptr;
};

}  // namespace course_test
