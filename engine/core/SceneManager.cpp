/*
 * Swaps the contents of the running scene for a template's, at once or, when queued, from Input at
 * the start of the next frame.
 */
#include "engine/core/SceneManager.h"

#include <spdlog/spdlog.h>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"

namespace eng {

std::vector<GameObject*> SceneManager::LoadScene(const std::string& name) {
  // Loaded before anything is cleared, so a missing or malformed file throws with the old scene
  // still in place.
  auto tmpl = Resources::LoadOrThrow<Template>("Scenes/" + name);
  return LoadScene(name, *tmpl);
}

std::vector<GameObject*> SceneManager::LoadScene(const std::string& name, const Template& tmpl) {
  scene_.ClearForSceneLoad();
  active_ = name;
  auto roots = InstantiateScene(scene_, tmpl);
  if (!firstLoaded_) {
    firstLoaded_ = true;
    firstSceneLoaded.Raise();
  }
  sceneLoaded.Raise();
  return roots;
}

void SceneManager::LoadSceneNextFrame(const std::string& name,
                                      std::shared_ptr<const Template> tmpl) {
  pending_ = name;
  pendingTemplate_ = std::move(tmpl);
}

void SceneManager::Input() {
  if (pending_.empty()) return;
  // Emptied before loading, so a request made during the load is kept for the next frame and a
  // failed one is not retried.
  const std::string name = std::move(pending_);
  const auto tmpl = std::move(pendingTemplate_);
  pending_.clear();
  pendingTemplate_.reset();
  try {
    if (tmpl)
      LoadScene(name, *tmpl);
    else
      LoadScene(name);
  } catch (const std::exception& e) {
    spdlog::error("scene \"{}\" could not be loaded: {}", name, e.what());
  }
}

}  // namespace eng
