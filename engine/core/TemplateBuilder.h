#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/JsonValue.h"
#include "engine/core/TemplateFieldReader.h"
#include "engine/core/TemplateLocation.h"

namespace eng {

class GameObject;
class Scene;
class Template;

// Builds detached object trees from template JSON: nested instances are merged over
// their templates (a template whose root is itself an instance included), references
// resolved once every object exists, and each component checked after it is loaded.
// On a TemplateError nothing it built stays in the scene.
class TemplateBuilder {
 public:
  TemplateBuilder(Scene& scene, const Template& tmpl);
  ~TemplateBuilder();
  TemplateBuilder(const TemplateBuilder&) = delete;
  TemplateBuilder& operator=(const TemplateBuilder&) = delete;

  // The template's one tree; references are relative to its root.
  GameObject* BuildTree();
  // The roots of a scene template; references are relative to the scene.
  std::vector<GameObject*> BuildScene();
  // Hands the built objects over: the builder no longer destroys them on failure.
  void Keep() { created_.clear(); }

 private:
  static constexpr int kMaxDepth = 64;

  GameObject* BuildObject(const Json& j, const std::string& parentPath, GameObject*& templateRoot);
  GameObject* BuildInstance(const Json& j, const std::string& parentPath,
                            GameObject*& templateRoot);
  void ReadObjectKeys(GameObject& go, const Json& j, const TemplateLocation& where);
  void ReadComponents(GameObject& go, const Json& list, const std::string& path,
                      GameObject* templateRoot);
  void ResolveRefs(const std::vector<GameObject*>& sceneRoots);
  void DiscardCreated();
  std::string Chain(const std::string& closing) const;

  Scene& scene_;
  const Template& tmpl_;
  std::vector<PendingRef> refs_;
  std::vector<GameObject*> created_;
  // The templates being expanded, outermost first, to refuse one that contains itself.
  std::vector<std::string> chain_;
  int depth_ = 0;
  bool sceneRefs_ = false;
};

}  // namespace eng
