#pragma once

#include <string>
#include <vector>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng
class GameManager;

// A game manager with the growth tuning of the game scene, set up in an authoring
// scene without the rest of the game (camera, overlay, publisher services), which
// the authoring commands do not use. The designer's command line and the course
// generator both label stages through it, so a generated stage is exactly what the
// command would make of it.
class AuthoringRig {
 public:
  // Null with the reason when the game scene cannot be read or has no game manager.
  static GameManager* Create(eng::Scene& scene, std::string& error);
  // Sizes the gauges for `stage` as stage preparation does, without placing the hole.
  static void SizeGauges(GameManager& gm, eng::GameObject& stage);
  // Writes the hole size each end point stands for on its label, with the gauges
  // sized for `stage`; the problems name what could not be labelled.
  static std::vector<std::string> LabelEndPoints(GameManager& gm, eng::GameObject& stage);
};
