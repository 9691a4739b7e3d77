#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/JsonValue.h"

namespace eng {

class GameObject;
class Scene;
class Transform;

// A template that cannot be built: the message names the file, the object path,
// the component, the field and what was expected.
class TemplateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A parsed template file: one object tree, or a scene ({"objects": [...]}).
// Parsing touches no scene, so it may run on a worker thread.
class Template {
 public:
  static constexpr std::string_view kAssetExtension = ".json";
  static std::shared_ptr<Template> LoadAsset(const std::filesystem::path& file,
                                             std::string_view resourcePath);
  // Throws TemplateError on malformed JSON, naming `source`.
  static std::shared_ptr<Template> Parse(const std::string& text, std::string source);

  const Json& json() const { return json_; }
  const std::string& source() const { return source_; }
  // The resource path it was loaded by ("Prefabs/Chest0"); empty for parsed text.
  const std::string& resourcePath() const { return resourcePath_; }
  bool isScene() const { return json_.contains("objects"); }

 private:
  Json json_;
  std::string source_;
  std::string resourcePath_;
};

// Builds the template's tree under parent (its transform values are local to the
// parent), resolves its references, then runs every Awake before any OnEnable.
// Throws TemplateError; nothing is left in the scene when it fails.
GameObject* Instantiate(Scene& scene, const Template& tmpl, Transform* parent = nullptr);
// The roots of a scene template, in order.
std::vector<GameObject*> InstantiateScene(Scene& scene, const Template& tmpl);

// The canonical JSON of a tree: fields equal to a component's defaults are left out,
// nested template instances keep only what differs from their template.
Json SaveTemplate(GameObject& root);
// Two-space indented text with a final line end, as template files are stored.
std::string TemplateText(const Json& json);

}  // namespace eng
