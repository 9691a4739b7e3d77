#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/Definition.h"

namespace eng {
class Material;
}  // namespace eng

class Hole;
class ObstacleControl;

// The settings every stage template carries on its root: difficulty, colour theme,
// end decoration and the planned time per hole level. When the stage object is
// created it gives the stage the look of its theme by writing into the shared
// theme materials, so the last theme applied shows on every object using them.
// For the designer it also predicts how the hole grows through the stage and which
// rank the end reaches, and labels the end points with the hole sizes they stand for.
class StageSimulator : public eng::Component {
 public:
  const char* TypeName() const override { return "StageSimulator"; }
  void Visit(eng::FieldVisitor& v) override;
  void Awake() override;

  StageDifficulty Difficulty() const { return difficulty; }
  StageTheme Theme() const { return theme; }
  ::EndTheme EndTheme() const { return endTheme; }
  // The hole level the stage starts at: a first level planned to last a second
  // or less is skipped.
  int StartLevel() const;

  // Recolours the ground edge, the obstacle families, the sky and the environment
  // and swaps the road, object and building textures for `theme`. Every theme
  // writes the same properties, so the last one applied wins completely.
  void ChangeTheme();

  // Writes the level-2 hole size each end point stands for into the "Size" text of
  // its canvas, using the running game manager's gauge maximum. Returns what kept
  // it from labelling (no game manager, no end check point, an end point without
  // a labelled canvas); an end point it cannot label is skipped, the others are done.
  std::vector<std::string> ChangeEndCanvas();

  // One obstacle the predicted walk meets and scores.
  struct PassRecord {
    eng::Vec3 position{0, 0, 0};  // the obstacle's x, 0, its z
    float radius = 0;             // the hole's radius there
    float time = 0;               // seconds of travel from the previous record
    bool gaugeFull = false;
    int level = 0;
    bool safe = false;
  };
  // A safe obstacle too big for the hole, as its box enlarged a little.
  struct FailBox {
    eng::Vec3 centre{0, 0, 0};
    eng::Vec3 size{0, 0, 0};
  };
  // A cluster of swallowable obstacles and its share of its level, in percent.
  struct ObstacleArea {
    eng::Vec3 centre{0, 0, 0};
    eng::Vec3 size{0, 0, 0};
    float share = 0;
  };

  // Predicts the walk of a hole that swallows every safe obstacle it fits, with the
  // growth tuning of "<data path>/setting.txt" (the game manager's WriteSetting).
  // Puts the stage's obstacles in course order and applies their automatic gravity
  // and scale first, as the game would see them. Returns empty on success; otherwise
  // the reason (no or a malformed settings file, no obstacle registry, an empty
  // walk), with every result left empty.
  std::string Simulate();
  // As Simulate, with the settings file given.
  std::string Simulate(const std::filesystem::path& settingFile);
  // The predicted rank (0 to 12) that `rank` marks.
  int EndScore() const { return endScore; }
  // The rank scale with the predicted rank in brackets: "NOOB [P] ROHACKER".
  static std::string RankText(int score);

  StageDifficulty difficulty = StageDifficulty::EASY;
  StageTheme theme = StageTheme::T1;
  ::EndTheme endTheme = ::EndTheme::ANIMAL;
  float level1Time = 10;
  float level2Time = 15;
  float level3Time = 10;

  // The simulation's tuning and results; shown by the authoring tool, not stored
  // with the stage.
  float holeSpeed = 0;
  float holeStartSize = 0;
  std::vector<float> holeLevelScaleFactor;
  std::vector<float> holeLevelSpeedFactor;
  std::vector<float> holeLevelMapFactor;
  std::vector<float> holeSubLevelScaleFactor;
  std::vector<int> holeSubLevelMaxValue{1, 1, 1};
  eng::Ref<Hole> holeObject;
  eng::Ref<ObstacleControl> obsControl;
  std::vector<PassRecord> passObs;
  std::vector<FailBox> failObs;
  std::vector<ObstacleArea> obsArea;
  std::string rank;
  int endScore = 0;

 private:
  // Reads the five tuning lines; empty on success, else what is wrong and where.
  std::string ReadSetting(const std::filesystem::path& file);
  void CountGauges(ObstacleControl& registry);
  void Walk(ObstacleControl& registry);
  void Cluster();
  void ClearResults();
  float CalcHoleSize(int holeLevel, int holeSubLevel) const;
  float GetHoleSpeed(int holeLevel) const;

  std::shared_ptr<eng::Material> ChildMaterial(const char* path) const;
  // Each obstacle of the stage that is active and draws with `family` first.
  int ObstacleUsers(const eng::Material& family) const;

  void ApplyGroundEdge(size_t t) const;
  void ApplyRoad(size_t t) const;
  void ApplyJelly(size_t t) const;
  void ApplyObjectTexture(size_t t) const;
  void ApplyBuildingTexture(size_t t) const;
  void ApplySky(size_t t) const;
  void ApplyEnvironment(size_t t) const;
};
