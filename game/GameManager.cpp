#include "game/GameManager.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "course/StageCheckPoint.h"
#include "engine/platform/AppPaths.h"
#include "game/SaveManager.h"
#include "hole/Hole.h"

GameManager* GameManager::Instance = nullptr;

namespace {
constexpr int kFrameRate = 60;
constexpr int kLastTemplate = 50;
constexpr int kFirstCycledTemplate = 10;
constexpr int kEndRanks = 13;
// The END glide closes this fraction of the lateral gap each frame.
constexpr float kEndLateralStep = 0.1f;
constexpr float kEndGlideSpeedFactor = 4.0f;
}  // namespace

void GameManager::Visit(eng::FieldVisitor& v) {
  v.Field("fade", fade);
  v.Field("holeSpeed", holeSpeed);
  v.Field("holeStartSize", holeStartSize);
  v.Field("holeLevelScaleFactor", holeLevelScaleFactor);
  v.Field("holeLevelSpeedFactor", holeLevelSpeedFactor);
  v.Field("holeLevelMapFactor", holeLevelMapFactor);
  v.Field("holeSubLevelScaleFactor", holeSubLevelScaleFactor);
}

void GameManager::Awake() {
  Instance = this;
  scene().renderSettings().targetFrameRate = kFrameRate;
  startShadowDistance = scene().renderSettings().shadowDistance;
}

void GameManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GameManager::Start() {
  holeSubLevelScaleFactorOrig = holeSubLevelScaleFactor;
  if (SaveManager::Instance) startStage = SaveManager::Instance->GetLastStage();
  PrepareStage(startStage, true);
}

void GameManager::SetState(GameState state) {
  _state = state;
  if (OnChangeState.HasSubscribers()) OnChangeState.Raise();
}

float GameManager::GetHoleSpeed() const {
  const float s = holeLevel >= 1 ? holeLevelSpeedFactor[holeLevel] * holeLevel : 1.0f;
  return holeSpeed * s;
}

Hole* GameManager::GetHoleObject() const { return holeObject.Get(); }

void GameManager::Update() {
  if (_state == GameState::PLAY) {
    if (Hole* hole = holeObject.Get())
      hole->Move(eng::kForward * GetHoleSpeed() * time().deltaTime, eng::Space::Self);
    if (PlayUpdateEvent.HasSubscribers()) PlayUpdateEvent.Raise();
  }
  if (_state == GameState::END) GlideToEndPoint();
}

void GameManager::GlideToEndPoint() {
  Hole* hole = holeObject.Get();
  if (!hole) return;
  const StageCheckPoint* end = nullptr;
  for (const auto& cp : holeCheckPoints) {
    if (cp && cp->GetCheckType() == StageCheckPoint::CheckType::END) {
      end = cp.Get();
      break;
    }
  }
  if (!end) return;
  const eng::Vec3 e = end->GetEndPoint();
  eng::Transform& t = hole->transform();
  eng::Vec3 p = t.position();
  p.x += (e.x - p.x) * kEndLateralStep;
  t.SetPosition(p);
  if (p.z >= e.z) {
    t.SetPosition(e);
    return;
  }
  hole->Move(eng::kForward * GetHoleSpeed() * time().deltaTime * kEndGlideSpeedFactor,
             eng::Space::Self);
}

float GameManager::CalcHoleSize(int level, int sub) const {
  const float l = level >= 1 ? holeLevelScaleFactor[static_cast<size_t>(level)] * level : 1.0f;
  return holeStartSize * l * (1 + holeSubLevelScaleFactor[static_cast<size_t>(level)] * sub);
}

int GameManager::GetHoleEndScore() const {
  const float step = static_cast<float>(holeSubLevelMaxValue[2]) / kEndRanks;
  for (int n = kEndRanks - 1; n >= 0; --n)
    if (n * step <= static_cast<float>(holeSubLevel)) return n;
  return 0;
}

namespace {
// The shortest text that reads back as the same float, as the simulator expects.
std::string FloatText(float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, res.ptr);
}
}  // namespace

std::string GameManager::SettingText() const {
  std::string out = FloatText(holeSpeed) + " " + FloatText(holeStartSize);
  for (const auto* list : {&holeLevelScaleFactor, &holeLevelSpeedFactor, &holeLevelMapFactor,
                           &holeSubLevelScaleFactor})
    out += "\n" + FloatText((*list)[0]) + " " + FloatText((*list)[1]) + " " + FloatText((*list)[2]);
  return out;
}

bool GameManager::WriteSetting() const {
  for (const auto* list : {&holeLevelScaleFactor, &holeLevelSpeedFactor, &holeLevelMapFactor,
                           &holeSubLevelScaleFactor}) {
    if (list->size() < 3) {
      spdlog::error("WriteSetting: every tuning list needs three entries");
      return false;
    }
  }
  const std::string file = eng::AppPaths::PersistentDataPath() + "/setting.txt";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << SettingText();
  if (!out.flush()) {
    spdlog::error("WriteSetting: cannot write {}", file);
    return false;
  }
  return true;
}

void GameManager::StartStage() {
  if (_state != GameState::READY) return;
  SetState(GameState::PLAY);
}

void GameManager::DeathStage() {
  if (_state != GameState::PLAY) return;
  SetState(GameState::DEATH);
}

void GameManager::EndStage() {
  if (_state != GameState::PLAY) return;
  SetState(GameState::END);
}

int GameManager::StageTemplateNumber(int level) {
  if (level > kLastTemplate)
    return (level - kFirstCycledTemplate) % (kLastTemplate - kFirstCycledTemplate + 1) +
           kFirstCycledTemplate;
  if (level < 2) return 1;
  return level;
}

bool GameManager::PrepareStage(int level, bool first) {
  if (level <= 0) return false;
  (void)first;
  CreateStage(level);
  return true;
}

void GameManager::NextPrepareStage() { PrepareStage(stageLevel + 1, false); }
void GameManager::RePrepareStage() { PrepareStage(stageLevel, false); }
void GameManager::PrevPrepareStage() {
  if (!PrepareStage(stageLevel - 1, false)) PrepareStage(startStage, false);
}

void GameManager::CreateStage(int level) {
  const std::string path = "Stages/" + std::to_string(StageTemplateNumber(level));
  auto tmpl = eng::Resources::Load<eng::Template>(path);
  stageError_.clear();
  if (!tmpl) {
    // Nothing is saved: the next launch must not start on a stage that cannot load.
    stageError_ = "stage " + std::to_string(level) + ": " + eng::Resources::LastError();
    spdlog::error("{}", stageError_);
    return;
  }
  if (level != stageLevel) eng::Resources::UnloadUnusedAssets();
  stageLevel = level;
  if (SaveManager* save = SaveManager::Instance) {
    save->SetLastStage(level);
    save->Save();
  }
  if (eng::GameObject* old = stageObject.Get()) scene().Destroy(old);
  stageObject.Reset();
  try {
    stageObject.Reset(eng::Instantiate(scene(), *tmpl, nullptr));
  } catch (const eng::TemplateError& e) {
    stageError_ = "stage " + std::to_string(level) + ": " + e.what();
    spdlog::error("{}", stageError_);
    return;
  }
  holeLevel = stageStartLevel;
  holeSubLevel = 0;
  holePoint = 0;
  holeObject.Reset(stageObject->GetComponentInChildren<Hole>(true));
  holeCheckPoints.clear();
  for (StageCheckPoint* cp : stageObject->GetComponentsInChildren<StageCheckPoint>(false))
    holeCheckPoints.emplace_back(cp);
  splitMode = SplitMode::NONE;
  splitWidth = 0;
  holeSubLevelMaxValue = {1, 1, 1};
  SetState(GameState::READY);
}

HOLE_REGISTER_COMPONENT(GameManager)
