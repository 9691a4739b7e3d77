#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "game/Definition.h"

namespace eng {
class Material;
}  // namespace eng

// The settings every stage template carries on its root: difficulty, colour theme,
// end decoration and the planned time per hole level. When the stage object is
// created it gives the stage the look of its theme by writing into the shared
// theme materials, so the last theme applied shows on every object using them.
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

  StageDifficulty difficulty = StageDifficulty::EASY;
  StageTheme theme = StageTheme::T1;
  ::EndTheme endTheme = ::EndTheme::ANIMAL;
  float level1Time = 10;
  float level2Time = 15;
  float level3Time = 10;

 private:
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
