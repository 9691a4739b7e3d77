#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/SequenceRunner.h"
#include "engine/core/Time.h"

namespace eng {

class Component;

// An engine service that takes part in the frame: physics, tweens, input, rendering.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void Input() {}
  virtual void FixedStep(float /*dt*/) {}
  virtual void AfterSequences(float /*dt*/) {}
  virtual void Render() {}
  virtual void OnSceneCleared() {}
};

// Owns every object of one running game and runs the frame:
// input; fixed physics steps (each with its trigger callbacks) and FixedUpdate;
// pending Starts; Update; timed sequences; tweens; LateUpdate; render; deferred destroys.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene whose frame is running or that was created last.
  static Scene* Current();
  void MakeCurrent();

  // A new active root object, or a child of parent.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // An object outside the hierarchy, not yet active; used while building templates.
  GameObject* CreateDetached(std::string name);
  // Puts a detached tree into the hierarchy under parent and runs its Awake and OnEnable.
  void Attach(GameObject* detachedRoot, Transform* parent, bool worldPositionStays = false);

  void Destroy(GameObject* obj);
  void Destroy(Component* c);
  void DestroyImmediate(GameObject* obj);
  void DestroyImmediate(Component* c);
  // True while the scene walks a subtree it has already listed and calls hooks on it
  // (destroying a subtree runs every OnDestroy, then frees what it listed). Reparenting
  // then would move an object out of a subtree about to be freed, or into it, so
  // Transform::SetParent refuses it with an assertion in debug builds.
  bool WalkingHierarchy() const { return hierarchyWalks_ > 0; }
  // Destroys every root not marked to survive scene loads.
  void ClearForSceneLoad();
  // Physics steps start over instead of going on from where they left off: none falls
  // until the components made since this call have started (the next pass of Start
  // calls), and from that frame on they fall as in a scene just begun. What begins now
  // (a scene, a stage) steps on frames of its own, however long the scene ran before
  // it and whichever part of a frame made it.
  void RestartFixedSteps() { restartFixedStepsAtStarts_ = true; }
  void DestroyAll();

  const std::vector<Transform*>& RootTransforms() const { return roots_; }
  std::vector<Transform*>& MutableRootTransforms() { return roots_; }
  size_t ObjectCount() const { return objects_.size(); }

  // "Root/Child/Grandchild", inactive objects too.
  GameObject* Find(std::string_view path) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Transform* r : roots_)
      if (T* t = r->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Transform* r : roots_) {
      auto part = r->gameObject().GetComponentsInChildren<T>(includeInactive);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }

  // Runs one frame of dt seconds of unscaled time.
  void Frame(float dt);
  // Tells every active component that the application went to the background
  // (false) or came back (true).
  void SendApplicationFocus(bool focus);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  RenderSettings& renderSettings() { return renderSettings_; }
  SequenceRunner& sequences() { return sequences_; }
  // Every random draw of the run comes from here, seeded from --seed; each user
  // takes its own named stream (see Random), e.g. random().Stream("gem burst").
  Random& random() { return random_; }

  // The scene's engine services, created on first use, called in creation order.
  template <class T>
  T& System() {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    if (it != systemIndex_.end()) return static_cast<T&>(*systems_[it->second]);
    auto sys = std::make_unique<T>(*this);
    T& ref = *sys;
    systemIndex_[std::type_index(typeid(T))] = systems_.size();
    systems_.push_back(std::move(sys));
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(systems_[it->second].get());
  }

  // Bits of the per-frame hooks a component was found to lack.
  static constexpr uint8_t kNoFixedUpdate = 1;
  static constexpr uint8_t kNoUpdate = 2;
  static constexpr uint8_t kNoLateUpdate = 4;
  static constexpr uint8_t kNoHooks = kNoFixedUpdate | kNoUpdate | kNoLateUpdate;

  // Called by components and objects; not for game code.
  void RegisterComponent(Component* c);
  void UnregisterComponent(Component* c);
  void QueueStart(Component* c);

 private:
  friend class GameObject;
  void RunPendingStarts();
  void FlushDestroyQueue();
  void FreeObject(GameObject* obj);
  void CompactBehaviours();
  // Calls one per-frame hook, in registration order, on every started component
  // that is active and has the hook; with `upTo`, only on the first upTo entries.
  void CallHook(void (Component::*hook)(), uint8_t missing, size_t upTo);

  Time time_;
  RenderSettings renderSettings_;
  SequenceRunner sequences_{time_};
  Random random_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  int hierarchyWalks_ = 0;  // see WalkingHierarchy
  // The components whose per-frame hooks are called; one found to have none of its
  // own leaves the list.
  std::vector<Component*> behaviours_;
  size_t deadBehaviours_ = 0;
  size_t hooklessBehaviours_ = 0;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<std::unique_ptr<SceneSystem>> systems_;
  std::unordered_map<std::type_index, size_t> systemIndex_;
  double fixedAccumulator_ = 0;
  bool restartFixedStepsAtStarts_ = false;
  int iterating_ = 0;
};

}  // namespace eng
