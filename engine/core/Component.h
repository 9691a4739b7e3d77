#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/FieldProblem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace eng {

class Collider;
class FieldVisitor;
class Scene;
struct Time;

// Behaviour attached to a GameObject. The scene calls the hooks in a fixed order:
// Awake (first time the object is active in the hierarchy), OnEnable (after Awake
// and on every activation), Start (once, before the first Update), then each frame
// FixedUpdate (per physics step), Update, LateUpdate; OnDisable and OnDestroy at the end.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  Scene& scene() const { return owner_->scene(); }
  const Time& time() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const {
    return enabled_ && !destroyed() && owner_ && owner_->activeInHierarchy();
  }
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  bool destroyed() const { return destroyPending_ || destroyed_; }

  // The registered type name ("GameManager"); empty for unregistered components.
  virtual const char* TypeName() const { return ""; }
  // Exposes the serialised fields to loaders, savers and the authoring dump.
  virtual void Visit(FieldVisitor&) {}
  // Runs once a template's values are loaded, before Awake: values that only fail
  // together (a per-level list shorter than the level count) are refused here, at load,
  // instead of being read past their end later in play.
  virtual std::optional<FieldProblem> CheckLoadedFields() const { return std::nullopt; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The per-frame hooks. These base versions do nothing but tell the scene that the
  // component has none of its own, so the scene stops calling them; an override
  // therefore never calls them.
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnApplicationFocus(bool) {}

  // Timed sequences owned by this component; they stop when the object is
  // deactivated or the component destroyed.
  SequenceHandle StartSequence(Sequence seq);
  void StopSequence(SequenceHandle& handle);
  void StopAllSequences();
  bool IsRunning(const SequenceHandle& handle) const;
  // A delayed call on the game clock, stopped like a sequence.
  SequenceHandle Invoke(std::function<void()> fn, float seconds);

 private:
  friend class GameObject;
  friend class Scene;
  friend class SequenceRunner;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;
  bool destroyPending_ = false;
  bool destroyed_ = false;
  size_t sceneIndex_ = 0;
  // Per-frame hooks found to be the empty base ones (Scene's hook bits).
  uint8_t missingHooks_ = 0;
  uint32_t liveSequences_ = 0;
  // Every live sequence of this component has this id or a later one.
  uint64_t firstSequenceId_ = 0;
};

}  // namespace eng
