#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace eng {

class Component;
class Scene;

// A scene object: a name, an active flag, a layer, a transform and components.
// Objects are created and owned by their Scene; hold them across frames through Ref.
// What the per-frame passes over thousands of objects read (the active flags, the
// layer and the transform's version) comes first and fits one aligned cache line.
class alignas(64) GameObject : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  Scene& scene() const { return scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int layer() const { return layer_; }
  void SetLayer(int layer);
  // How many times any object's layer has changed: a pass over many objects learns
  // that none did without reading each one.
  static uint64_t layerChanges() { return layerChanges_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Marked objects (and their hierarchy) survive a scene load.
  bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
  void SetDontDestroyOnLoad(bool keep) { dontDestroyOnLoad_ = keep; }
  bool destroyPending() const { return destroyPending_; }

  // Path from the root: "Stage/Ground/Ground".
  std::string Path() const;
  // Path relative to an ancestor; "." for the ancestor itself.
  std::string PathFrom(const GameObject* ancestor) const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponentInstance(std::move(c));
    return raw;
  }
  Component* AddComponentInstance(std::unique_ptr<Component> c);

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDead(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDead(c.get())) out.push_back(t);
  }
  // Depth first in child order, this object first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() {
    for (Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

  // A descendant by a path of names ("Check Point/End/Model/Floor"); inactive ones too.
  GameObject* Find(std::string_view path);

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (Transform* c : transform_.children())
      c->gameObject().CollectInChildren(out, includeInactive);
  }
  static bool IsDead(const Component* c);

  void DetachFromParent();
  void AttachToParent(Transform* parent);
  // Recomputes activeInHierarchy for this subtree, collecting what changed.
  void PropagateActive(bool parentActive, std::vector<GameObject*>& activated,
                       std::vector<GameObject*>& deactivated);
  void RefreshActive();
  void SetInHierarchy(bool in);

  Scene& scene_;
  int layer_ = 0;
  static inline uint64_t layerChanges_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool dontDestroyOnLoad_ = false;
  bool destroyPending_ = false;
  bool destroyed_ = false;
  bool inHierarchy_ = false;  // false while a template is still being built
  Transform transform_;
  std::string name_;
  size_t sceneSlot_ = 0;
  std::vector<std::unique_ptr<Component>> components_;

 public:
  // The template this object was instantiated from, when it is a nested instance
  // inside another template; saving writes only what differs from it.
  std::string templatePath;
};

}  // namespace eng
