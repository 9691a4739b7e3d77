/*
 * Hands out game objects by template path and takes them back for reuse. A request loads the
 * template once, then prefers the longest-waiting idle object, reset to its authored pose, over a
 * newly instantiated one. The tag added at creation carries the path, and the give-back reads it
 * to file the switched-off object in the right queue.
 */
#include "obstacles/ObjectPool.h"

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/ParticleSystem.h"
#include "obstacles/ObjectPoolTag.h"

ObjectPool* ObjectPool::Instance = nullptr;

namespace {

// Bounds the recursion in ReadRootPose: templates that name each other in a circle end after 16
// nested loads instead of overflowing the stack.
constexpr int kMaxTemplateNesting = 16;

// Leaves out untouched unless the key holds an array of exactly three entries, and skips a
// non-numeric entry alone: [1, null, 3] sets x and z and keeps y.
void ReadVec(const eng::Json& transform, const char* key, eng::Vec3& out) {
  auto it = transform.find(key);
  if (it == transform.end() || !it->is_array() || it->size() != 3) return;
  for (int i = 0; i < 3; ++i)
    if ((*it)[i].is_number()) out[i] = (*it)[i].get<float>();
}

// The root's authored local position and scale, through nested template instances.
void ReadRootPose(const eng::Json& root, eng::Vec3& position, eng::Vec3& scale, int depth) {
  // The nested template is read first, so that this level's own transform, read after it,
  // overrides just the parts it states.
  if (auto base = root.find("template");
      base != root.end() && base->is_string() && depth < kMaxTemplateNesting)
    if (auto nested = eng::Resources::Load<eng::Template>(base->get<std::string>()))
      ReadRootPose(nested->json(), position, scale, depth + 1);
  if (auto t = root.find("transform"); t != root.end() && t->is_object()) {
    ReadVec(*t, "position", position);
    ReadVec(*t, "scale", scale);
  }
}

}  // namespace

void ObjectPool::Awake() {
  Instance = this;
  gameObject().SetDontDestroyOnLoad(true);
}

void ObjectPool::OnDestroy() {
  // A later pool may have taken over Instance in its own Awake; destroying the older one must not
  // clear that pointer.
  if (Instance == this) Instance = nullptr;
}

const std::shared_ptr<eng::Template>& ObjectPool::LoadTemplate(const std::string& path) {
  auto it = resources.find(path);
  if (it != resources.end()) return it->second;
  // A failed load is remembered too, so a missing template is not searched for again.
  auto tmpl = eng::Resources::Load<eng::Template>(path);
  if (tmpl) {
    Pose pose;
    ReadRootPose(tmpl->json(), pose.position, pose.scale, 0);
    templatePose_[path] = pose;
  }
  // References to unordered_map elements survive rehashing, so the returned one stays valid while
  // other paths are added.
  return resources.emplace(path, std::move(tmpl)).first->second;
}

eng::GameObject* ObjectPool::GetPool(const std::string& path, eng::Transform* parent) {
  // Comes before the idle check because a successful load also records the pose that Reuse reads.
  const auto& tmpl = LoadTemplate(path);
  if (eng::GameObject* idle = TakeIdle(path)) {
    Reuse(*idle, path, parent);
    return idle;
  }
  if (!tmpl) return nullptr;
  return Create(path, *tmpl, parent);
}

eng::GameObject* ObjectPool::Create(const std::string& path, const eng::Template& tmpl,
                                    eng::Transform* parent) {
  eng::GameObject* obj = nullptr;
  try {
    obj = eng::Instantiate(scene(), tmpl, parent);
  } catch (const std::exception& e) {
    spdlog::error("ObjectPool: cannot make \"{}\": {}", path, e.what());
    return nullptr;
  }
  // Without this tag AddPoolNow would destroy the object instead of storing it.
  obj->AddComponent<ObjectPoolTag>()->ResourcePath = path;
  return obj;
}

eng::GameObject* ObjectPool::TakeIdle(const std::string& path) {
  auto it = poolQueue.find(path);
  if (it == poolQueue.end()) return nullptr;
  auto& queue = it->second;
  // Skip objects that something destroyed while they waited.
  while (!queue.empty()) {
    eng::GameObject* obj = queue.front().Get();
    queue.pop_front();
    if (obj && !obj->destroyPending()) return obj;
  }
  return nullptr;
}

void ObjectPool::Reuse(eng::GameObject& obj, const std::string& path, eng::Transform* parent) {
  const Pose pose = templatePose_.contains(path) ? templatePose_[path] : Pose{};
  obj.transform().SetParent(parent, true);
  // Scale and position are local values, so they are written after the new parent is set.
  obj.transform().SetLocalScale(pose.scale);
  obj.transform().SetLocalPosition(pose.position);
  // Old particles are cleared while the object is still switched off, so none of them shows when
  // it returns.
  if (auto* particles = obj.GetComponent<eng::ParticleSystem>()) particles->Clear(true);
  obj.SetActive(true);
}

void ObjectPool::AddPool(eng::GameObject* obj, float time) {
  if (time > 0)
    StartSequence(AddPoolAfter(obj, time));
  else
    AddPoolNow(obj);
}

// The object may be destroyed during the wait, so the sequence holds a Ref instead of a raw
// pointer; AddPoolNow ignores a null.
eng::Sequence ObjectPool::AddPoolAfter(eng::Ref<eng::GameObject> obj, float time) {
  co_await eng::WaitSeconds{time};
  AddPoolNow(obj.Get());
}

void ObjectPool::AddPoolNow(eng::GameObject* obj) {
  if (!obj || obj->destroyPending()) return;
  const ObjectPoolTag* tag = obj->GetComponent<ObjectPoolTag>();
  if (!tag) {
    scene().DestroyImmediate(obj);
    return;
  }
  const std::string path = tag->ResourcePath;
  obj->SetActive(false);
  eng::Ref<eng::GameObject>& holder = poolRoot[path];
  // An empty reference means the path's first give-back or a holder destroyed since; the new
  // holder starts with an empty queue.
  if (!holder) {
    holder = scene().CreateObject(path, &transform());
    poolQueue[path].clear();
  }
  obj->transform().SetParent(&holder->transform(), true);
  poolQueue[path].push_back(obj);
}

ENG_REGISTER_COMPONENT(ObjectPool)
