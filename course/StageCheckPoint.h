#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "game/AssetPaths.h"

class CameraControl;
class GameManager;
class Hole;
namespace eng {
class Animator;
}

// A line across the course: a level gate (PASS) or the stage's end (END).
// A gate lets a hole of its pass level or more through; a smaller one is chased
// and covered by the gate's stone and the run is lost. At the END line the run is
// won: the check point then lights each rank mark the gliding hole reaches, hands
// it to the overlay's rank row and, on the last one, plays the ending.
class StageCheckPoint : public eng::Component {
 public:
  enum class CheckType : int32_t { PASS = 0, END = 1 };

  // A stage's END check point must cover every end score, 0 to 12.
  static constexpr int kEndPointCount = 13;
  static constexpr const char* kChestCreateEffect = AssetPaths::kChestCreate;
  static std::string ChestPath(int tier) { return AssetPaths::ChestPath(tier); }
  // The rank tier of an end score: 0 for 0 to 3, 1 for 4 to 6, 2 for 7 to 12.
  static int TierOfEndScore(int endScore);

  const char* TypeName() const override { return "StageCheckPoint"; }
  void Visit(eng::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

  CheckType GetCheckType() const { return checkType; }
  int GetPassLevel() const { return passLevel; }
  const std::vector<eng::Ref<eng::GameObject>>& GetEndPoints() const { return endPoints; }
  // (0, 0, z) of the end point matching the hole's end score: the hole stops on
  // it centred across the course.
  eng::Vec3 GetEndPoint() const;
  // The staged reward for a rank tier (0, 1 or 2): the hole reacts, a chest of
  // the tier jumps up in front of the camera and opens, the state becomes
  // END_SCENE and the gems are released. Returns at once; the rest is tweened.
  void Ending(int score);

  CheckType checkType = CheckType::PASS;
  int passLevel = 0;
  float offsetZ = 0;
  eng::Ref<eng::Animator> stoneAnimation;
  eng::Ref<eng::GameObject> stoneObject;
  std::vector<eng::Ref<eng::GameObject>> endPoints;
  std::vector<eng::Ref<eng::GameObject>> endParticles;
  std::vector<eng::Ref<eng::GameObject>> endObjects;
  eng::Ref<eng::GameObject> chestObject;
  eng::SequenceHandle updateSequence;

  // Moments the player hears: a hole let through a gate, the stone struck and rolling
  // after a hole too small, the stone covering it, each rank mark reached (its index),
  // and the chest landing in front of the camera and opening.
  eng::Signal onGatePassed;
  eng::Signal onStoneHit;
  eng::Signal onStoneCover;
  eng::Event<int> onRankStep;
  eng::Signal onChestOpened;

 private:
  // How far a gate's stone has got with a hole too small for it.
  enum class GatePhase { WAITING, RAISED, CHASING, COVERING };
  struct GateChase {
    GatePhase phase = GatePhase::WAITING;
    float stoneSize = 0;
    float stoneMoveSpeed = 0;
  };
  // Where the chest flies from and to: the hole and the camera's view at the ending.
  struct ChestView {
    eng::Vec3 holePos;
    eng::Vec3 camPos;
    eng::Vec3 camForward;
    eng::Vec3 camUp;
    eng::Vec3 camEuler;
    float camNear;
  };

  // Watches the line every frame: raises and runs the gate's stone, ends the stage
  // at the END line and lights the rank marks the gliding hole passes.
  eng::Sequence UpdateSequence();
  // One frame of a gate the hole has reached: a hole big enough is let through, a
  // smaller one is chased and covered by the stone. True once the gate is done.
  bool GateStep(GameManager& gm, Hole& hole, GateChase& chase);
  void StrikeStone(GameManager& gm, eng::GameObject& stone, GateChase& chase);
  // Lights the next rank mark once the hole is past it, and plays the ending after
  // the last one the end score reaches. True once the ending has started.
  bool RankStep(GameManager& gm, float holeZ, int& passEnd);

  static ChestView ChestViewFrom(const CameraControl* cam, const eng::Vec3& holePos);
  // The hole shrinks and pops back for a chest, or bulges for none.
  void ReactHole(Hole& hole, int score);
  void TurnCameraToChest(CameraControl& cam);
  // The chest of the tier under the stage, or null (logged) when its template is gone.
  eng::GameObject* SpawnChest(GameManager& gm, int score);
  // The chest jumps up in front of the camera, turns, opens and breathes; `landed`
  // runs as it opens.
  void FlyChest(eng::GameObject& chest, const ChestView& view, float wait,
                std::function<void()> landed);
};
