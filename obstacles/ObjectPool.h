#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Component.h"

namespace eng {
class Template;
}

// The game's one pool of reusable objects, keyed by the resource path of the
// template they are made from. Given-back objects wait switched off under one
// holder per path and are handed out again oldest first. Nothing is preloaded or
// trimmed: a path's store holds exactly what was given back and not yet reused.
class ObjectPool : public eng::Component {
 public:
  static ObjectPool* Instance;

  const char* TypeName() const override { return "ObjectPool"; }
  void Awake() override;
  void OnDestroy() override;

  // An object made from the template at path, under parent (the top level when
  // null). Null when path names no template.
  eng::GameObject* GetPool(const std::string& path, eng::Transform* parent);
  // Gives obj back after time seconds when time > 0, at once otherwise. An object
  // the pool did not make is destroyed at once.
  void AddPool(eng::GameObject* obj, float time);

  std::unordered_map<std::string, eng::Ref<eng::GameObject>> poolRoot;
  std::unordered_map<std::string, std::deque<eng::Ref<eng::GameObject>>> poolQueue;
  std::unordered_map<std::string, std::shared_ptr<eng::Template>> resources;

 private:
  struct Pose {
    eng::Vec3 position{0, 0, 0};
    eng::Vec3 scale{1, 1, 1};
  };

  void AddPoolNow(eng::GameObject* obj);
  eng::Sequence AddPoolAfter(eng::Ref<eng::GameObject> obj, float time);
  const std::shared_ptr<eng::Template>& LoadTemplate(const std::string& path);
  eng::GameObject* Create(const std::string& path, const eng::Template& tmpl,
                          eng::Transform* parent);
  eng::GameObject* TakeIdle(const std::string& path);
  void Reuse(eng::GameObject& obj, const std::string& path, eng::Transform* parent);

  // Each template's own local position and scale, which a reused object gets back.
  std::unordered_map<std::string, Pose> templatePose_;
};
