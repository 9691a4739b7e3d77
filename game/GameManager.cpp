#include "game/GameManager.h"

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/SaveManager.h"
#include "hole/Hole.h"

GameManager* GameManager::Instance = nullptr;

namespace {
constexpr int kFrameRate = 60;
constexpr int kLastTemplate = 50;
constexpr int kFirstCycledTemplate = 10;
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
  splitMode = SplitMode::NONE;
  splitWidth = 0;
  holeSubLevelMaxValue = {1, 1, 1};
  SetState(GameState::READY);
}

HOLE_REGISTER_COMPONENT(GameManager)
