#pragma once

#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace eng {

class Template;

// Loads scene templates ("Scenes/<name>") into the one running scene. Objects
// marked to survive scene loads stay; everything else is destroyed first.
class SceneManager : public SceneSystem {
 public:
  explicit SceneManager(Scene& scene) : scene_(scene) {}

  // Throws TemplateError or AssetError; on failure the old scene is already gone.
  std::vector<GameObject*> LoadScene(const std::string& name);
  std::vector<GameObject*> LoadScene(const std::string& name, const Template& tmpl);
  // Loads at the start of the next frame, so the caller's frame finishes first.
  void LoadSceneNextFrame(const std::string& name) { pending_ = name; }
  const std::string& activeSceneName() const { return active_; }

  void Input() override;

 private:
  Scene& scene_;
  std::string active_;
  std::string pending_;
};

}  // namespace eng
