/*
 * Builds object paths, takes in components and keeps active state in step with the hierarchy.
 * Attaching to a parent and a changed SetActive both end in RefreshActive, which recomputes the
 * flags of the whole subtree before it runs any hook. Detaching alone refreshes nothing.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace eng {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::IsDead(const Component* c) {
  // A component whose destruction is only pending does not count as dead here, so lookups still
  // find it.
  return c->destroyed_;
}

void GameObject::SetLayer(int layer) {
  const int clamped = std::clamp(layer, 0, 31);
  // Compared after clamping: setting 40 on an object already on layer 31 counts as no change.
  if (clamped != layer_) ++layerChanges_;
  layer_ = clamped;
}

std::string GameObject::Path() const {
  return PathFrom(nullptr);
}

std::string GameObject::PathFrom(const GameObject* ancestor) const {
  if (this == ancestor) return ".";
  std::vector<const std::string*> parts;
  // Names are gathered from the leaf upwards and joined in reverse. An ancestor that is not on the
  // chain is never met, so the path then starts at the root.
  for (const Transform* t = &transform_; t && &t->gameObject() != ancestor; t = t->parent())
    parts.push_back(&t->gameObject().name());
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += **it;
  }
  return out;
}

GameObject* GameObject::Find(std::string_view path) {
  Transform* t = transform_.Find(path);
  return t ? &t->gameObject() : nullptr;
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner must be set first, since registration and the hooks may reach the scene or transform
  // through it.
  raw->owner_ = this;
  components_.push_back(std::move(c));
  scene_.RegisterComponent(raw);
  if (activeInHierarchy_) {
    raw->awoken_ = true;
    raw->Awake();
    // Checked after Awake, which may have disabled or destroyed the component or deactivated its
    // object.
    if (raw->enabled_ && !raw->destroyed() && activeInHierarchy_) {
      raw->enabledCalled_ = true;
      raw->OnEnable();
      scene_.QueueStart(raw);
    }
  }
  return raw;
}

void GameObject::DetachFromParent() {
  Transform* p = transform_.parent_;
  auto& list = p ? p->children_ : scene_.roots_;
  // A parentless object outside the hierarchy is not expected among the scene's roots, so there is
  // nothing to erase.
  if (p || inHierarchy_) std::erase(list, &transform_);
  transform_.parent_ = nullptr;
}

void GameObject::AttachToParent(Transform* parent) {
  transform_.parent_ = parent;
  if (parent) {
    parent->children_.push_back(&transform_);
    SetInHierarchy(parent->gameObject().inHierarchy_);
  } else {
    scene_.roots_.push_back(&transform_);
    SetInHierarchy(true);
  }
  // A new parent is a new world pose, which the transform's version must tell.
  transform_.Touch();
  RefreshActive();
}

void GameObject::SetInHierarchy(bool in) {
  inHierarchy_ = in;
  for (Transform* c : transform_.children_) c->gameObject().SetInHierarchy(in);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::PropagateActive(bool parentActive, std::vector<GameObject*>& activated,
                                 std::vector<GameObject*>& deactivated) {
  // An object switched on under an inactive parent stays inactive, and so does its whole subtree,
  // whatever their own flags say.
  const bool now = parentActive && activeSelf_ && inHierarchy_ && !destroyed_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    (now ? activated : deactivated).push_back(this);
  }
  for (Transform* c : transform_.children_)
    c->gameObject().PropagateActive(now, activated, deactivated);
}

void GameObject::RefreshActive() {
  const Transform* p = transform_.parent_;
  const bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
  std::vector<GameObject*> activated, deactivated;
  // All flags are final before the first hook runs, so a hook sees the new state of the whole
  // subtree.
  PropagateActive(parentActive, activated, deactivated);

  for (GameObject* o : deactivated) {
    // Indexed rather than iterated, because a hook may add a component and reallocate the vector.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // Sequences stop even on a disabled component, as they depend on the object being active.
      scene_.sequences().StopAllOf(c);
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
    }
  }
  // Every Awake of the newly active objects runs before any of their OnEnables.
  std::vector<Ref<Component>> toEnable;
  for (GameObject* o : activated) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->destroyed()) continue;
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
      }
      if (c->enabled_) toEnable.emplace_back(c);
    }
  }
  // Held through Refs and checked again, since an earlier Awake or OnEnable may have destroyed,
  // disabled or already enabled a component.
  for (auto& ref : toEnable) {
    Component* c = ref.Get();
    if (!c || !c->isActiveAndEnabled() || c->enabledCalled_) continue;
    c->enabledCalled_ = true;
    c->OnEnable();
    scene_.QueueStart(c);
  }
}

}  // namespace eng
