#pragma once

#include <string>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng
class GameManager;

// A game manager with the growth tuning of the game scene, set up in the authoring
// scene without the rest of the game (camera, overlay, publisher services), which
// the commands that need one do not use.
class GameRig {
 public:
  // Null with the reason when the game scene cannot be read or has no game manager.
  static GameManager* Create(eng::Scene& scene, std::string& error);
  // Sizes the gauges for `stage` as stage preparation does, without placing the hole.
  static void SizeGauges(GameManager& gm, eng::GameObject& stage);
};
