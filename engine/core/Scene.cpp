/*
 * Owns the game objects, steps them through each frame and takes them apart again. Objects live in
 * objects_, while behaviours_ holds bare pointers for the per-frame hooks; both rely on an index
 * stored in the object or component for quick removal. Hooks can create and destroy things while
 * these lists are walked, so the hook loops go by index, removed components leave null slots, and
 * compaction waits until the end of Frame. Destroy only queues; DestroyImmediate does the work,
 * and Frame flushes the queue after rendering. Sequence awaiters read their clocks from the scene
 * in g_current.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Component.h"

namespace eng {

namespace {
Scene* g_current = nullptr;

// By index: systems may be created while the systems run, as when a scene loaded
// during Input builds objects that create theirs.
template <class F>
void ForEachSystem(std::vector<std::unique_ptr<SceneSystem>>& systems, F&& f) {
  for (size_t i = 0; i < systems.size(); ++i) f(*systems[i]);
}

double SteadySeconds() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

namespace detail {
double CurrentGameTime() {
  return g_current ? g_current->time().time : 0.0;
}
double CurrentRealTime() {
  return g_current ? g_current->time().realtimeSinceStartup() : 0.0;
}
}  // namespace detail

Scene::Scene() {
  const double origin = SteadySeconds();
  time_.realClock = [origin] { return SteadySeconds() - origin; };
  g_current = this;
}

Scene::~Scene() {
  // Objects go while the systems still exist, since an OnDestroy may still use one.
  DestroyAll();
  systems_.clear();
  if (g_current == this) g_current = nullptr;
}

Scene* Scene::Current() {
  return g_current;
}
void Scene::MakeCurrent() {
  g_current = this;
}

GameObject* Scene::CreateDetached(std::string name) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  raw->sceneSlot_ = objects_.size();
  objects_.push_back(std::move(obj));
  return raw;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  GameObject* obj = CreateDetached(std::move(name));
  obj->AttachToParent(parent);
  return obj;
}

void Scene::Attach(GameObject* detachedRoot, Transform* parent, bool worldPositionStays) {
  if (worldPositionStays) {
    detachedRoot->transform().SetParent(parent, true);
    return;
  }
  detachedRoot->DetachFromParent();
  detachedRoot->AttachToParent(parent);
}

void Scene::RegisterComponent(Component* c) {
  c->sceneIndex_ = behaviours_.size();
  behaviours_.push_back(c);
}

void Scene::UnregisterComponent(Component* c) {
  // A component that CompactBehaviours dropped keeps its old index, which may now belong to
  // another component or lie past the end, so the slot is checked before it is cleared.
  if (c->sceneIndex_ < behaviours_.size() && behaviours_[c->sceneIndex_] == c) {
    behaviours_[c->sceneIndex_] = nullptr;
    ++deadBehaviours_;
  }
}

void Scene::QueueStart(Component* c) {
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  pendingStart_.emplace_back(c);
}

void Scene::RunPendingStarts() {
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].Get();
    if (!c) continue;
    // Cleared even when the component is inactive, so that it can be queued again later. started_
    // is set before the call, so a component queued again from its own Start is turned away.
    c->startQueued_ = false;
    if (c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
  pendingStart_.clear();
  // Frame has set deltaTime to the scaled frame time by now, so the accumulator holds just this
  // frame. With 0.016 s frames and a 0.02 s step, the next frame reaches 0.032, takes one step and
  // keeps 0.012.
  if (restartFixedStepsAtStarts_) fixedAccumulator_ = time_.deltaTime;
  restartFixedStepsAtStarts_ = false;
}

void Scene::Destroy(GameObject* obj) {
  if (!obj || obj->destroyPending_ || obj->destroyed_) return;
  obj->destroyPending_ = true;
  destroyQueue_.emplace_back(obj);
}

void Scene::Destroy(Component* c) {
  if (!c || c->destroyed()) return;
  c->destroyPending_ = true;
  destroyQueue_.emplace_back(c);
}

void Scene::DestroyImmediate(Component* c) {
  if (!c || c->destroyed_) return;
  c->destroyed_ = true;
  sequences_.StopAllOf(c);
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  UnregisterComponent(c);
  GameObject* owner = c->owner_;
  auto& list = owner->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  // The list owns the component, so c must not be used past this point.
  if (it != list.end()) list.erase(it);
}

void Scene::DestroyImmediate(GameObject* obj) {
  if (!obj || obj->destroyed_) return;
  // Deactivate first so OnDisable runs everywhere before any OnDestroy.
  obj->destroyed_ = true;
  obj->RefreshActive();
  std::vector<GameObject*> subtree;
  // A parent is listed before its children, so walking the list backwards frees children first.
  // The whole subtree is marked destroyed before the first OnDestroy runs.
  std::vector<GameObject*> stack{obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    o->destroyed_ = true;
    for (Transform* t : o->transform_.children_) stack.push_back(&t->gameObject());
  }
  ++hierarchyWalks_;
  for (GameObject* o : subtree) {
    for (auto& c : o->components_) {
      if (c->destroyed_) continue;
      c->destroyed_ = true;
      sequences_.StopAllOf(c.get());
      if (c->awoken_) c->OnDestroy();
      UnregisterComponent(c.get());
    }
  }
  --hierarchyWalks_;
  obj->DetachFromParent();
  // Free children before parents so no transform points at a freed parent.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) FreeObject(*it);
}

void Scene::FreeObject(GameObject* obj) {
  const size_t slot = obj->sceneSlot_;
  // The last object fills the gap: freeing slot 1 of 5 moves the object in slot 4 to slot 1 and
  // updates its sceneSlot_. The freed object stays in owned until its links are cleared, and is
  // deleted on return.
  std::unique_ptr<GameObject> owned = std::move(objects_[slot]);
  if (slot + 1 != objects_.size()) {
    objects_[slot] = std::move(objects_.back());
    objects_[slot]->sceneSlot_ = slot;
  }
  objects_.pop_back();
  owned->transform_.children_.clear();
  owned->transform_.parent_ = nullptr;
}

void Scene::FlushDestroyQueue() {
  // Destroys queued while flushing are handled in the same pass.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    Object* o = destroyQueue_[i].Get();
    if (!o) continue;
    if (auto* go = dynamic_cast<GameObject*>(o))
      DestroyImmediate(go);
    else if (auto* c = dynamic_cast<Component*>(o))
      DestroyImmediate(c);
  }
  destroyQueue_.clear();
}

void Scene::ClearForSceneLoad() {
  // Listed first because destroying changes roots_. A root already destroyed by an earlier one's
  // OnDestroy reads as null here, which DestroyImmediate ignores.
  std::vector<Ref<GameObject>> doomed;
  for (Transform* r : roots_)
    if (!r->gameObject().dontDestroyOnLoad()) doomed.emplace_back(&r->gameObject());
  for (auto& ref : doomed) DestroyImmediate(ref.Get());
  RestartFixedSteps();
  ForEachSystem(systems_, [&](SceneSystem& s) { s.OnSceneCleared(); });
}

void Scene::DestroyAll() {
  while (!roots_.empty()) DestroyImmediate(&roots_.back()->gameObject());
  // What remains is not under a root, such as detached objects. For one already marked destroyed,
  // DestroyImmediate would return at once and this loop would not end, so it is freed directly.
  while (!objects_.empty()) {
    GameObject* o = objects_.back().get();
    if (o->destroyed_)
      FreeObject(o);
    else
      DestroyImmediate(o);
  }
  destroyQueue_.clear();
  pendingStart_.clear();
}

GameObject* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (Transform* r : roots_) {
    if (r->gameObject().name() != first) continue;
    if (slash == std::string_view::npos) return &r->gameObject();
    // Roots may share a name, so a failed search below one goes on to the next.
    if (Transform* t = r->Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

void Scene::CompactBehaviours() {
  // Moving entries during CallHook would make it skip components, so this waits until no hook loop
  // is running.
  if ((deadBehaviours_ == 0 && hooklessBehaviours_ == 0) || iterating_ > 0) return;
  size_t out = 0;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    if (!c || c->missingHooks_ == kNoHooks) continue;
    c->sceneIndex_ = out;
    behaviours_[out++] = c;
  }
  behaviours_.resize(out);
  deadBehaviours_ = 0;
  hooklessBehaviours_ = 0;
}

void Scene::CallHook(void (Component::*hook)(), uint8_t missing, size_t upTo) {
  ++iterating_;
  // Both bounds are checked each turn: with SIZE_MAX, components registered by a hook are reached
  // too, though they are skipped until started.
  for (size_t i = 0; i < upTo && i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    if (!c || (c->missingHooks_ & missing) || !c->started_ || !c->isActiveAndEnabled()) continue;
    (c->*hook)();
    // A component destroyed by its own hook has left its slot and may be freed.
    if (behaviours_[i] == c && c->missingHooks_ == kNoHooks) ++hooklessBehaviours_;
  }
  --iterating_;
}

void Scene::Frame(float dt) {
  g_current = this;
  const float clamped = std::min(dt, time_.maximumDeltaTime);
  ++time_.frameCount;
  time_.unscaledDeltaTime = clamped;
  time_.unscaledTime += clamped;
  const float scaled = clamped * time_.timeScale;

  ForEachSystem(systems_, [&](SceneSystem& s) { s.Input(); });

  // Fixed steps see the fixed step as their frame time.
  if (!restartFixedStepsAtStarts_) fixedAccumulator_ += scaled;
  const float fixed = time_.fixedDeltaTime;
  const double frameStart = time_.time;
  time_.inFixedStep = true;
  time_.deltaTime = fixed;
  // The small tolerance lets a step fall when rounding leaves the sum just short. At 0.05 with a
  // 0.02 step, two steps run and about 0.01 stays for the next frame.
  while (fixedAccumulator_ >= fixed - 1e-7) {
    fixedAccumulator_ -= fixed;
    ForEachSystem(systems_, [&](SceneSystem& s) { s.FixedStep(fixed); });
    // Components added by a FixedUpdate wait for the next step.
    CallHook(&Component::FixedUpdate, kNoFixedUpdate, behaviours_.size());
  }
  time_.inFixedStep = false;
  time_.time = frameStart + scaled;
  time_.deltaTime = scaled;

  RunPendingStarts();

  CallHook(&Component::Update, kNoUpdate, SIZE_MAX);

  sequences_.Tick();
  ForEachSystem(systems_, [&](SceneSystem& s) { s.AfterSequences(scaled); });

  CallHook(&Component::LateUpdate, kNoLateUpdate, SIZE_MAX);

  ForEachSystem(systems_, [&](SceneSystem& s) { s.Render(); });
  // Flushing before compaction lets the slots emptied here go in the same frame.
  FlushDestroyQueue();
  CompactBehaviours();
}

void Scene::SendApplicationFocus(bool focus) {
  std::vector<Component*> listeners;
  for (Transform* root : roots_) {
    auto part = root->gameObject().GetComponentsInChildren<Component>();
    listeners.insert(listeners.end(), part.begin(), part.end());
  }
  std::vector<Ref<Component>> refs(listeners.begin(), listeners.end());
  // A handler may destroy another listener; it then no longer hears of it.
  for (Ref<Component>& c : refs)
    if (Component* live = c.Get(); live && live->enabled()) live->OnApplicationFocus(focus);
}

}  // namespace eng
