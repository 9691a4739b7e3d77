#include "engine/core/SceneManager.h"

#include <spdlog/spdlog.h>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"

namespace eng {

std::vector<GameObject*> SceneManager::LoadScene(const std::string& name) {
  auto tmpl = Resources::LoadOrThrow<Template>("Scenes/" + name);
  return LoadScene(name, *tmpl);
}

std::vector<GameObject*> SceneManager::LoadScene(const std::string& name, const Template& tmpl) {
  scene_.ClearForSceneLoad();
  active_ = name;
  return InstantiateScene(scene_, tmpl);
}

void SceneManager::Input() {
  if (pending_.empty()) return;
  const std::string name = std::move(pending_);
  pending_.clear();
  try {
    LoadScene(name);
  } catch (const std::exception& e) {
    spdlog::error("scene \"{}\" could not be loaded: {}", name, e.what());
  }
}

}  // namespace eng
