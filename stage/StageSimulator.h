#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/Definition.h"

class Hole;
class ObstacleControl;

// The settings every stage template carries on its root: difficulty, colour theme,
// end decoration and the planned time per hole level. When the stage object is
// created it paints the stage in its theme (ThemePainter). For the designer it
// labels the end points with the hole sizes they stand for, and its fields hold the
// tuning and results of the growth forecast (StageForecast).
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

  // Paints the stage in `theme`.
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

  // Runs the forecast with the growth tuning of "<data path>/setting.txt" (the game
  // manager's WriteSetting). Returns empty on success, else the reason.
  std::string Simulate();
  // As Simulate, with the settings file given.
  std::string Simulate(const std::filesystem::path& settingFile);
  // The predicted rank (0 to 12) that `rank` marks.
  int EndScore() const { return endScore; }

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
};
