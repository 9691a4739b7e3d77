#include "obstacles/ObstacleControl.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "game/GameManager.h"
#include "obstacles/Obstacle.h"

ENG_REGISTER_COMPONENT(ObstacleControl)

namespace {
constexpr int kLevelCount = 3;
}  // namespace

eng::GameObject& ObstacleControl::CoveredRoot() const {
  eng::Transform* parent = transform().parent();
  return parent ? parent->gameObject() : gameObject();
}

void ObstacleControl::Awake() {
  for (int level = 0; level < kLevelCount; ++level) obstacles[level] = {};
  for (Obstacle* obs : CoveredRoot().GetComponentsInChildren<Obstacle>(true)) {
    // Other levels have no list; Validate names such obstacles.
    auto list = obstacles.find(obs->Level());
    if (list != obstacles.end()) list->second.emplace_back(obs);
  }
  if (GameManager* gm = GameManager::Instance)
    holeLevelSubscription_ = gm->OnChangeHoleLevel.Subscribe([this] { OnChangeHoleLevel(); });
}

void ObstacleControl::OnDestroy() {
  holeLevelSubscription_.Release();
}

void ObstacleControl::OnChangeHoleLevel() {
  const GameManager* gm = GameManager::Instance;
  if (!gm) return;
  auto list = obstacles.find(gm->holeLevel);
  if (list == obstacles.end()) return;
  for (const eng::Ref<Obstacle>& ref : list->second) {
    Obstacle* obs = ref.Get();
    if (obs && obs->gameObject().activeInHierarchy()) obs->SetActive();
  }
}

void ObstacleControl::WatchListed() {
  std::vector<HeightCheck> watched;
  watched.reserve(listed_);
  size_t at = 0;
  for (const auto& [level, list] : obstacles) {
    for (const eng::Ref<Obstacle>& ref : list) {
      // What was already found on the course keeps its version.
      if (at < heightChecked_.size() && heightChecked_[at].obstacle.SameHandle(ref)) {
        watched.push_back(heightChecked_[at++]);
        continue;
      }
      Obstacle* o = ref.Get();
      if (o)
        watched.push_back({ref, &o->gameObject(), 0, o->transform().VersionSlot()});
      else
        watched.push_back({ref, nullptr, 0, 0});
    }
  }
  heightChecked_ = std::move(watched);
}

void ObstacleControl::Update() {
  size_t listed = 0;
  for (const auto& [level, list] : obstacles) listed += list.size();
  if (listed != listed_ || heightChecked_.size() != listed) {
    listed_ = listed;
    WatchListed();
  }
  for (HeightCheck& checked : heightChecked_) {
    // An obstacle that has not moved since it was last found on the course is still
    // there, and most stand still: the shared list of versions says so without each
    // one's memory being fetched. Of an obstacle gone it may say anything, but one gone
    // is passed over either way, and of one alive it holds the transform's version.
    if (!checked.object) continue;
    const uint64_t version = eng::Transform::SlotVersion(checked.slot);
    if (version == checked.version) continue;
    // Swallowed and destroyed: never looked at again.
    if (!checked.obstacle.Get()) {
      checked.object = nullptr;
      continue;
    }
    eng::GameObject& object = *checked.object;
    if (!object.activeSelf()) continue;
    if (object.transform().position().y < kFallOutHeight) {
      object.SetActive(false);
      checked.version = 0;
    } else {
      checked.version = version;
    }
  }
}

int ObstacleControl::GetAllSafeObstacle(int level) const {
  auto list = obstacles.find(level);
  if (list == obstacles.end()) return 0;
  return static_cast<int>(std::count_if(list->second.begin(), list->second.end(), [](auto& ref) {
    return ref && ref->ObstacleType() == ObstacleScoreType::SAFE;
  }));
}

std::vector<std::string> ObstacleControl::SortZ() {
  std::vector<std::string> problems = Validate();
  if (!problems.empty()) return problems;
  std::vector<eng::Transform*> children = transform().children();
  // Exact Z keeps the order well defined; children less than a tenth apart may
  // come in either order, as designers expect.
  std::stable_sort(children.begin(), children.end(), [](eng::Transform* a, eng::Transform* b) {
    return a->position().z < b->position().z;
  });
  for (eng::Transform* child : children)
    child->SetSiblingIndex(static_cast<int>(transform().childCount()) - 1);
  return {};
}

std::vector<std::string> ObstacleControl::SetAllAutoGravityScale() {
  std::vector<std::string> problems = Validate();
  if (!problems.empty()) return problems;
  for (Obstacle* obs : gameObject().GetComponentsInChildren<Obstacle>())
    if (obs->ObstacleType() != ObstacleScoreType::NONE) obs->SetAutoScaleGravity();
  return {};
}

std::vector<std::string> ObstacleControl::Validate() const {
  std::vector<std::string> problems;
  for (const Obstacle* obs : CoveredRoot().GetComponentsInChildren<Obstacle>(true)) {
    std::vector<std::string> own = obs->Validate();
    problems.insert(problems.end(), own.begin(), own.end());
  }
  return problems;
}
