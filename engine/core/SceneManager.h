#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Signal.h"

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
  void LoadSceneNextFrame(const std::string& name) { LoadSceneNextFrame(name, nullptr); }
  // As above with a template parsed beforehand (for example on a worker thread).
  void LoadSceneNextFrame(const std::string& name, std::shared_ptr<const Template> tmpl);
  const std::string& activeSceneName() const { return active_; }
  // The scene LoadSceneNextFrame will put in place; empty when none is waiting.
  const std::string& pendingSceneName() const { return pending_; }

  void Input() override;

  // Raised once, right after the first scene has loaded (its Awakes done, no Start yet):
  // services that start by themselves, with no component in any scene, listen here.
  Signal firstSceneLoaded;
  // Raised after every load, at the same point: its objects are awake, none started.
  Signal sceneLoaded;

 private:
  Scene& scene_;
  std::string active_;
  std::string pending_;
  std::shared_ptr<const Template> pendingTemplate_;
  bool firstLoaded_ = false;
};

}  // namespace eng
