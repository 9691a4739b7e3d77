/*
 * Runs a stage from loading to its end and grows the hole along the way. PrepareStage leads,
 * directly or after a fade, to CreateStage, which loads, builds and checks the template, binds the
 * hole and checkpoints, resets growth and then sets READY; StartStage, DeathStage and EndStage
 * each move on from one state only. During play AddHoleGauge feeds ChangeHoleSubLevel, which
 * resizes the hole and, on a full gauge below the last level, raises level, camera, ground and fog
 * together. Build failures are left in stageError_, which ResumeSavedStage reads to fall back to
 * an earlier stage.
 */
#include "game/GameManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "course/StageCheckPoint.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBlend.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/NumberText.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TextFileWriter.h"
#include "engine/input/Haptics.h"
#include "engine/platform/AppPaths.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "game/AssetPaths.h"
#include "game/CameraControl.h"
#include "game/SaveManager.h"
#include "game/StageValidator.h"
#include "hole/GroundControl.h"
#include "hole/Hole.h"
#include "hole/HoleTrigger.h"
#include "hole/LevelUpPull.h"
#include "hole/VeerManualTranslate.h"
#include "hud/GameCanvas.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstacleControl.h"
#include "publisher/CustomReviewManager.h"
#include "publisher/EventsManager.h"
#include "publisher/TimeInterstitialShower.h"
#include "stage/StageSimulator.h"

GameManager* GameManager::Instance = nullptr;

namespace {
constexpr int kFrameRate = 60;
constexpr int kLastTemplate = 50;
constexpr int kFirstCycledTemplate = 10;
constexpr int kEndRanks = 13;
constexpr int kFirstInterstitialStage = 3;
constexpr int kReviewStage = 5;
constexpr float kFadeTime = 0.2f;
constexpr float kFadeInDelay = 0.4f;
constexpr float kOffsetTweenDelay = 0.3f;
constexpr float kLevelUpGroundTime = 1.5f;
constexpr float kResizeTime = 0.5f;
constexpr const char* kInterstitialPlacement = "IS";
constexpr const char* kLevelUpEffect = AssetPaths::kHoleLevelUp;

// Height fog band per hole level.
struct FogBand {
  float maxHeight;
  float minHeight;
};
constexpr FogBand kFogHeights[] = {{0, -3}, {0, -30}, {0, -250}};
// A level added without its band must not build, rather than leave the level-up's fog
// change reading past the table.
static_assert(std::size(kFogHeights) == GameManager::kHoleLevelCount);
// The END glide closes this fraction of the lateral gap each frame.
constexpr float kEndLateralStep = 0.1f;
constexpr float kEndGlideSpeedFactor = 4.0f;
}  // namespace

void GameManager::Visit(eng::FieldVisitor& v) {
  v.Field("fade", fade);
  v.Field("cameraControl", cameraControl);
  v.Field("gameCanvas", gameCanvas);
  v.Field("fadePanel", fadePanel);
  v.Field("holeSpeed", holeSpeed);
  v.Field("holeStartSize", holeStartSize);
  v.Field("holeLevelScaleFactor", holeLevelScaleFactor);
  v.Field("holeLevelSpeedFactor", holeLevelSpeedFactor);
  v.Field("holeLevelMapFactor", holeLevelMapFactor);
  v.Field("holeSubLevelScaleFactor", holeSubLevelScaleFactor);
}

// The growth and speed formulas index these lists by hole level without a check of their own, so a
// short list has to be refused at load. The first short one is reported; longer lists pass.
std::optional<eng::FieldProblem> GameManager::CheckLoadedFields() const {
  const std::pair<const char*, const std::vector<float>*> lists[] = {
      {"holeLevelScaleFactor", &holeLevelScaleFactor},
      {"holeLevelSpeedFactor", &holeLevelSpeedFactor},
      {"holeLevelMapFactor", &holeLevelMapFactor},
      {"holeSubLevelScaleFactor", &holeSubLevelScaleFactor},
  };
  for (const auto& [name, list] : lists)
    if (list->size() < kHoleLevelCount)
      return eng::FieldProblem{name, "a list of " + std::to_string(kHoleLevelCount) +
                                         " numbers, one for each hole level, got " +
                                         std::to_string(list->size())};
  return std::nullopt;
}

void GameManager::Awake() {
  Instance = this;
  scene().renderSettings().targetFrameRate = kFrameRate;
  // Kept because IncreaseGround overwrites the scene's value; each new distance is worked out from
  // this one, so level-ups do not compound.
  startShadowDistance = scene().renderSettings().shadowDistance;
}

void GameManager::OnDestroy() {
  // A manager that has already been replaced by a newer one must not clear the newer one's
  // pointer.
  if (Instance == this) Instance = nullptr;
}

void GameManager::Start() {
  // The copy has to be taken before the first stage is made: CalcSubLevel overwrites the live list
  // and divides these designer values anew for each stage.
  holeSubLevelScaleFactorOrig = holeSubLevelScaleFactor;
  ResumeSavedStage();
}

void GameManager::SetState(GameState state) {
  // Stored before the event is raised, so listeners that read the state see the new one.
  _state = state;
  if (OnChangeState.HasSubscribers()) OnChangeState.Raise();
}

float GameManager::GetHoleSpeed() const {
  // The level multiplies its own factor: level 2 with a factor of 1.5 runs at 3 times holeSpeed,
  // while level 0 ignores its entry and runs at holeSpeed.
  const float s = holeLevel >= 1 ? holeLevelSpeedFactor[holeLevel] * holeLevel : 1.0f;
  return holeSpeed * s;
}

Hole* GameManager::GetHoleObject() const {
  return holeObject.Get();
}
CameraControl* GameManager::GetCameraControl() const {
  return cameraControl.Get();
}

GameCanvas* GameManager::GetGameCanvas() const {
  return gameCanvas.Get();
}

void GameManager::Update() {
  if (_state == GameState::PLAY) {
    if (Hole* hole = holeObject.Get())
      hole->Move(eng::kForward * GetHoleSpeed() * time().deltaTime, eng::Space::Self);
    if (PlayUpdateEvent.HasSubscribers()) PlayUpdateEvent.Raise();
  }
  // A separate test rather than an else: when a listener of the play event ends the stage, the
  // glide starts in the same frame.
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
  // The state stays END after arrival, so this branch is taken again on later frames and holds the
  // hole on the end point instead of letting it run on.
  if (p.z >= e.z) {
    t.SetPosition(e);
    return;
  }
  hole->Move(eng::kForward * GetHoleSpeed() * time().deltaTime * kEndGlideSpeedFactor,
             eng::Space::Self);
}

float GameManager::CalcHoleSize(int level, int sub) const {
  // With a start size of 2, level 1, a level factor of 3, a sub-level factor of 0.01 and 50 steps,
  // the size is 2 * 3 * 1.5 = 9. Level 0 leaves out the level factor but still grows with its
  // steps.
  const float l = level >= 1 ? holeLevelScaleFactor[static_cast<size_t>(level)] * level : 1.0f;
  return holeStartSize * l * (1 + holeSubLevelScaleFactor[static_cast<size_t>(level)] * sub);
}

int GameManager::GetHoleEndScore() const {
  // Splits the last level's gauge into equal ranks and picks the highest one reached, from 0 to
  // 12. A gauge of 130 makes a step of 10, so 57 gives rank 5.
  const float step = static_cast<float>(holeSubLevelMaxValue[2]) / kEndRanks;
  for (int n = kEndRanks - 1; n >= 0; --n)
    if (n * step <= static_cast<float>(holeSubLevel)) return n;
  return 0;
}

namespace {
// The shortest text that reads back as the same float, as the simulator expects.
std::string FloatText(float f) {
  return eng::ShortestText(f);
}
}  // namespace

// One line with speed and start size, then one line of three numbers for each tuning list in the
// order below. The lists are indexed without a check, so each must hold three entries, as
// WriteSetting makes sure first.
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
  try {
    eng::WriteTextFile(file, SettingText());
  } catch (const eng::TextFileError& e) {
    spdlog::error("WriteSetting: {}", e.what());
    return false;
  }
  return true;
}

void GameManager::StartStage() {
  // Only a ready stage can start, so a repeated request during play neither restarts the camera
  // blend nor reports a second try.
  if (_state != GameState::READY) return;
  SetState(GameState::PLAY);
  if (CameraControl* cam = cameraControl.Get()) {
    if (holeLevel == 0)
      cam->ActionCamChange(CameraType::LEVEL1, 1.0f, eng::CameraBlend::Style::Linear);
    else if (holeLevel == 1)
      cam->ActionCamChange(CameraType::LEVEL2, 1.0f, eng::CameraBlend::Style::Linear);
  }
  if (auto* events = Larkspur::EventsManager::Instance) events->TryStage(stageLevel);
}

void GameManager::DeathStage() {
  if (_state != GameState::PLAY) return;
  SetState(GameState::DEATH);
}

void GameManager::EndStage() {
  // The first of death and end to arrive wins: both need PLAY and both leave it, so the other then
  // does nothing.
  if (_state != GameState::PLAY) return;
  SetState(GameState::END);
  if (CameraControl* cam = cameraControl.Get())
    cam->ActionCamChange(CameraType::END, 1.0f, eng::CameraBlend::Style::Linear);
  if (auto* events = Larkspur::EventsManager::Instance) events->ClearStage(stageLevel);
}

// Levels up to 50 use their own template; later ones cycle through 10 to 50, which is 41
// templates. Level 51 gives 41 % 41 + 10 = 10, level 91 gives 81 % 41 + 10 = 50, and level 92 is
// back at 10. Levels below 1 use template 1.
int GameManager::StageTemplateNumber(int level) {
  if (level > kLastTemplate)
    return (level - kFirstCycledTemplate) % (kLastTemplate - kFirstCycledTemplate + 1) +
           kFirstCycledTemplate;
  if (level < 2) return 1;
  return level;
}

int GameManager::NextStageNumber(int level) {
  // The largest int stays as it is, since adding one to it would overflow.
  return level < std::numeric_limits<int>::max() ? level + 1 : level;
}

// False means only that the level number was refused. True does not promise a stage: with a fade
// the work is still to come, and a stage that could not be built shows in stageError_.
bool GameManager::PrepareStage(int level, bool first) {
  if (level <= 0) return false;
  eng::Image* panel = fadePanel.Get();
  if (panel) panel->gameObject().SetActive(fade);
  if (first) {
    CreateStage(level);
  } else if (fade && panel) {
    // The old stage stays until the panel is opaque, and only then is it replaced. The level is
    // captured by value because the callback runs after this call has returned.
    FadePanel(0.0f, 1.0f, 0.0f).OnComplete([this, level] { MoveToStage(level); });
  } else {
    MoveToStage(level);
  }
  return true;
}

// With or without the fade, stage 5 is where a player is asked once for a review, in
// place of the interstitial: two prompts in a row would cover the new stage twice.
void GameManager::MoveToStage(int level) {
  // Has to come before CreateStage, while stageLevel still names the stage being left.
  if (level != kReviewStage) ShowInterstitialAfter(stageLevel);
  CreateStage(level);
  SaveManager* save = SaveManager::Instance;
  if (level == kReviewStage && save && !save->GetReview()) {
    // Marked and saved before the dialog is due, so leaving the game in between does not bring the
    // question up again.
    save->SetReview(true);
    save->Save();
    // The rating dialog opens over the new stage, once the white fade has left it.
    reviewDue_ = true;
    // Without a fade there is no fade-in whose completion would ask, so the question is put right
    // away.
    if (!fade || !fadePanel) AskDueReview();
  }
}

void GameManager::AskDueReview() {
  // Reading the flag also clears it, so the fade-ins of later stages pass through here without
  // asking.
  if (!std::exchange(reviewDue_, false)) return;
  if (auto* review = Larkspur::CustomReviewManager::instance.Get()) review->StoreReview();
}

// Needs a panel, since it is dereferenced at once; both callers test for it. The starting alpha is
// set immediately, so the panel already shows it while the delay runs.
eng::Tween GameManager::FadePanel(float from, float to, float delay) {
  eng::Image* panel = fadePanel.Get();
  panel->color.a = from;
  eng::Ref<eng::Image> panelRef(panel);
  // Linked to the manager: the deferred stage creation must not die with the panel.
  return eng::ToAlpha([panelRef] { return panelRef ? panelRef->color : eng::Color{}; },
                      [panelRef](eng::Color col) {
                        if (panelRef) panelRef->color = col;
                      },
                      to, kFadeTime)
      .SetDelay(delay)
      .SetLink(*this);
}

void GameManager::ShowInterstitialAfter(int leavingStage) {
  if (leavingStage < kFirstInterstitialStage) return;
  if (auto* gate = Larkspur::TimeInterstitialShower::Instance)
    gate->CheckTimeAndShowInterstitial(kInterstitialPlacement);
}

void GameManager::SetSplitMode(SplitMode mode, float width) {
  splitMode = mode;
  splitWidth = width;
}

void GameManager::NextPrepareStage() {
  PrepareStage(NextStageNumber(stageLevel), false);
}
void GameManager::RePrepareStage() {
  PrepareStage(stageLevel, false);
}
void GameManager::PrevPrepareStage() {
  // Stepping back from stage 1 asks for stage 0, which is refused, and the stage the session
  // started on is prepared instead.
  if (!PrepareStage(stageLevel - 1, false)) PrepareStage(startStage, false);
}

void GameManager::CreateStage(int level) {
  stageError_.clear();
  const std::shared_ptr<eng::Template> tmpl = LoadStageTemplate(level);
  // The current stage object and stageLevel have not been touched yet, so a missing template
  // leaves both in place.
  if (!tmpl) return;
  if (level != stageLevel) eng::Resources::UnloadUnusedAssets();
  // Each attempt draws its own numbers, from the seed, the stage and the attempt, and
  // steps its physics on frames of its own: a stage plays the same whatever was
  // played before it in the run.
  attempt_ = level == attemptStage_ ? attempt_ + 1 : 1;
  // Updated only after the comparison above. Playing stage 7 three times in a row counts attempts
  // 1, 2 and 3; going to 8 and back to 7 starts again at 1. An attempt counts even if the build
  // then fails.
  attemptStage_ = level;
  scene().random().SeedPart({static_cast<uint64_t>(level), static_cast<uint64_t>(attempt_)});
  scene().RestartFixedSteps();
  if (!BuildStage(*tmpl, level)) return;
  // Saved only now: a stage that cannot be built must never be the one a later launch resumes.
  stageLevel = level;
  if (SaveManager* save = SaveManager::Instance) {
    save->SetLastStage(level);
    save->Save();
  }
  // The order matters: BindStage finds the start level and the hole, ResetGrowth derives the
  // gauges from that level, and the camera step uses both. READY comes last, so StartStage is
  // refused until the stage is complete.
  const StageDifficulty difficulty = BindStage();
  ResetGrowth(difficulty);
  SetUpCameraAndFog();
  SetState(GameState::READY);
  if (fade) FadeInNewStage();
}

std::shared_ptr<eng::Template> GameManager::LoadStageTemplate(int level) {
  auto tmpl =
      eng::Resources::Load<eng::Template>(AssetPaths::StagePath(StageTemplateNumber(level)));
  if (!tmpl) FailStage("stage " + std::to_string(level) + ": " + eng::Resources::LastError());
  return tmpl;
}

bool GameManager::BuildStage(const eng::Template& tmpl, int level) {
  if (eng::GameObject* old = stageObject.Get()) scene().Destroy(old);
  stageObject.Reset();
  // Findings of the validator and the text of an exception end up in the same list, and an empty
  // list is the sign of success. stageObject is set only then, so a rejected tree is never bound.
  std::vector<std::string> problems;
  try {
    eng::GameObject* built = eng::Instantiate(scene(), tmpl, nullptr);
    problems = StageValidator::Check(*built);
    // A tree that fails the check is destroyed on the spot rather than left in the scene beside
    // whatever is built next.
    if (problems.empty())
      stageObject.Reset(built);
    else
      scene().DestroyImmediate(built);
  } catch (const std::exception& e) {
    problems.push_back(e.what());
  }
  if (problems.empty()) return true;
  std::string error = "stage " + std::to_string(level) + " (" + tmpl.source() + "): ";
  for (size_t i = 0; i < problems.size(); ++i) error += (i ? "; " : "") + problems[i];
  FailStage(std::move(error));
  return false;
}

void GameManager::FailStage(std::string error) {
  // Recorded even when logging is held back, because ResumeSavedStage tells success from failure
  // by this text alone.
  stageError_ = std::move(error);
  // The run carries on with the stage it had; the save keeps the stage it holds.
  if (SaveManager* save = SaveManager::Instance) save->SetLastStage(save->GetSavedStage());
  if (!quietStageErrors_) spdlog::error("{}", stageError_);
}

// Needs a built stage, since stageObject is dereferenced without a test. A stage without a
// simulator starts at level 0 with NORMAL difficulty and keeps the themes of the stage before.
StageDifficulty GameManager::BindStage() {
  StageDifficulty difficulty = StageDifficulty::NORMAL;
  stageStartLevel = 0;
  if (auto* sim = stageObject->GetComponent<StageSimulator>()) {
    stageStartLevel = sim->StartLevel();
    stageTheme = sim->Theme();
    endTheme = sim->EndTheme();
    difficulty = sim->Difficulty();
  }
  Hole* hole = stageObject->GetComponentInChildren<Hole>(true);
  // Reset even when no hole was found, so the reference cannot go on naming the previous stage's
  // hole.
  holeObject.Reset(hole);
  if (hole) {
    hole->transform().SetLocalScale(eng::Vec3(holeStartSize));
    if (VeerManualTranslate* veer = hole->GetVeerTouch()) veer->SetHole(hole);
    if (GroundControl* ground = hole->GetGroundGenerator()) ground->GenerateMap(1);
  }
  holeCheckPoints.clear();
  for (StageCheckPoint* cp : stageObject->GetComponentsInChildren<StageCheckPoint>(false))
    holeCheckPoints.emplace_back(cp);
  return difficulty;
}

void GameManager::ResetGrowth(StageDifficulty difficulty) {
  holeLevel = stageStartLevel;
  holeSubLevel = 0;
  holePoint = 0;
  // A ground tween left from the previous stage must stop here, before its handle is cleared and
  // can no longer be used to kill it.
  if (touchTween.IsActive()) touchTween.Kill(false);
  touchTween = {};
  splitMode = SplitMode::NONE;
  splitWidth = 0;
  // CalcSubLevel fills in only the start level and those above it; the levels below keep this 1.
  holeSubLevelMaxValue = {1, 1, 1};
  CalcSubLevel(difficulty);
}

void GameManager::SetUpCameraAndFog() {
  Hole* hole = holeObject.Get();
  CameraControl* cam = cameraControl.Get();
  if (cam && hole) cam->Setup(&hole->gameObject());
  if (cam && holeLevel == 0)
    cam->ActionCamChange(CameraType::LEVEL1_READY, 0, eng::CameraBlend::Style::Linear);
  else if (cam && holeLevel == 1)
    cam->ActionCamChange(CameraType::LEVEL2_READY, 0, eng::CameraBlend::Style::Linear);
  ChangeHoleSubLevel(holeSubLevel, false);
  OnChangeHoleLevel.Raise();
  // IncreaseGround returns early at level 0, so without this line a stage starting there would
  // keep the longer shadow distance of the last run.
  scene().renderSettings().shadowDistance = startShadowDistance;
  ChangeFog();
  IncreaseGround(0);
}

void GameManager::ResumeSavedStage() {
  SaveManager* save = SaveManager::Instance;
  if (save) startStage = save->GetLastStage();
  // A stage asked for on purpose (it is not the saved one) reports its fault as it is.
  const bool resuming = !save || startStage == save->GetSavedStage();
  // The error is held back only if there is an earlier stage to fall back to; otherwise FailStage
  // logs it straight away.
  quietStageErrors_ = resuming && startStage > 1;
  PrepareStage(startStage, true);
  if (!quietStageErrors_ || stageError_.empty()) {
    quietStageErrors_ = false;
    return;
  }
  // Copied because every further attempt clears stageError_, and the message has to name the
  // original fault.
  const std::string reason = stageError_;
  int fallback = startStage - 1;
  for (; fallback >= 1; --fallback) {
    // Passing true builds at once with no fade, so stageError_ is settled when the call returns.
    // If saved stage 12 fails, 11 is tried, then 10, until one builds.
    PrepareStage(fallback, true);
    if (stageError_.empty()) break;
  }
  quietStageErrors_ = false;
  if (fallback < 1) {
    // No stage could be built, so the first fault is reported rather than that of the last
    // fallback.
    stageError_ = reason;
    spdlog::error("{}", stageError_);
    return;
  }
  spdlog::warn("The saved stage {} cannot be built, so the game starts on stage {}: {}", startStage,
               fallback, reason);
  // PrevPrepareStage returns to startStage, so it has to name a stage that could be built.
  startStage = fallback;
}

void GameManager::FadeInNewStage() {
  // The panel starts opaque, waits 0.4 s and clears in 0.2 s; a due review is asked for when that
  // is done.
  if (fadePanel) FadePanel(1.0f, 0.0f, kFadeInDelay).OnComplete([this] { AskDueReview(); });
  CameraControl* cam = cameraControl.Get();
  eng::VirtualCamera* vcam = cam ? cam->GetCurrentVirtualCamera() : nullptr;
  if (!vcam || stageStartLevel > 1) return;
  // Each ready view flies in to its own offset from a little higher up. A level-1 start
  // once flew in to (0, 100, -230), some 250 m back and deep in the fog, so its ready
  // screen showed the hole on an empty plain until the run began.
  const eng::Vec3 from = stageStartLevel == 0 ? eng::Vec3(0, 8, -14) : eng::Vec3(0, 19.2f, -26);
  const eng::Vec3 to = stageStartLevel == 0 ? eng::Vec3(0, 6, -14) : eng::Vec3(0, 16, -26);
  // Set at once, so the view already stands at the higher offset during the 0.3 s before the tween
  // starts.
  vcam->followOffset = from;
  eng::Ref<eng::VirtualCamera> vref(vcam);
  eng::To([vref] { return vref ? vref->followOffset : eng::Vec3(0); },
          [vref](eng::Vec3 v) {
            if (vref) vref->followOffset = v;
          },
          to, kFadeTime)
      .SetDelay(kOffsetTweenDelay)
      .SetLink(*vcam);
}

void GameManager::CalcSubLevel(StageDifficulty diff) {
  ObstacleControl* registry =
      stageObject ? stageObject->GetComponentInChildren<ObstacleControl>(true) : nullptr;
  for (int c = holeLevel; c <= 2; ++c) {
    const int n = registry ? registry->GetAllSafeObstacle(c) : 0;
    const float x = Definition::GetSubLevelRatio(c, diff) * static_cast<float>(n);
    const size_t i = static_cast<size_t>(c);
    // With 45 safe obstacles and a ratio of 0.5, x is 22.5 and the gauge fills at 22. The growth
    // per step is the designer's value over x, so 0.45 becomes 0.02 and a full gauge adds about
    // that value whatever the obstacle count.
    holeSubLevelMaxValue[i] = static_cast<int>(x);
    // A level without safe obstacles keeps the designer's step: dividing by zero
    // would make the hole's size unbounded.
    if (x > 0)
      holeSubLevelScaleFactor[i] = holeSubLevelScaleFactorOrig[i] / x;
    else
      holeSubLevelScaleFactor[i] = holeSubLevelScaleFactorOrig[i];
  }
}

void GameManager::ChangeHoleSubLevel(int subLevel, bool rescaleAnim) {
  const int max = holeSubLevelMaxValue[static_cast<size_t>(holeLevel)];
  const int levels = static_cast<int>(holeSubLevelMaxValue.size());
  // Points beyond the gauge are dropped on a level-up: 18 plus 5 on a gauge of 20 starts the next
  // level at 0, not 3. The last level has nowhere to go, so it stops at its maximum instead.
  if (subLevel >= max && holeLevel + 1 < levels) {
    holeSubLevel = 0;
    holeLevel = std::clamp(holeLevel + 1, 0, levels - 1);
    const CameraType view = holeLevel == 1 ? CameraType::LEVEL2 : CameraType::LEVEL3;
    CameraControl* cam = cameraControl.Get();
    // Measured before the camera is switched, because the ratio compares the new view with where
    // the main camera stands now. The same pull shapes the camera blend and the hole's swelling.
    const LevelUpPull pull(cam ? cam->ViewDistanceRatio(view) : 1.0f);
    if (cam) cam->ActionCamChange(view, pull.Blend());
    IncreaseGround(kLevelUpGroundTime);
    OnChangeHoleLevel.Raise();
    Hole* hole = holeObject.Get();
    if (hole) {
      hole->ScaleUILevelUp(1.0f);
      hole->LevelUpSwell(pull);
    }
    ChangeFog();
    if (SaveManager::Instance && SaveManager::Instance->GetHaptics())
      eng::Haptics::Get().Play(eng::HapticPattern::Failure);
    if (hole && hole->GetHoleTrigger()) hole->GetHoleTrigger()->CreateEffect(kLevelUpEffect);
  } else {
    // A loss of points cannot take the gauge below zero, nor bring back an earlier level.
    holeSubLevel = std::clamp(subLevel, 0, max);
  }
  OnChangeHoleSubLevel.Raise();
  if (Hole* hole = holeObject.Get())
    hole->HoleRescale(rescaleAnim ? kResizeTime : 0.0f, CalcHoleSize(holeLevel, holeSubLevel));
}

void GameManager::AddHoleGauge(int value) {
  // Losses lower the gauge but not the points: 10 points and a gauge of 10 become 10 and 6 after a
  // value of -4.
  if (value > 0) holePoint += value;
  ChangeHoleSubLevel(holeSubLevel + value, true);
}

void GameManager::IncreaseGround(float touchTime) {
  if (holeLevel < 1) return;
  Hole* hole = holeObject.Get();
  // Level 2 with a map factor of 0.5 gives a scale of 2, and with it a shadow distance 4 times the
  // starting one.
  const float scale = 1 + holeLevelMapFactor[static_cast<size_t>(holeLevel)] * holeLevel;
  GroundControl* ground = hole ? hole->GetGroundGenerator() : nullptr;
  // The touch range follows the value GenerateMap returns; without a ground the plain scale stands
  // in for it.
  const float w = ground ? ground->GenerateMap(scale) : scale;
  VeerManualTranslate* veer = hole ? hole->GetVeerTouch() : nullptr;
  if (veer && touchTime > 0) {
    eng::Ref<VeerManualTranslate> vref(veer);
    // Starts from the range in force now, so the steering range widens without a jump.
    const float from = veer->DirectionA.x;
    touchTween = eng::To([from] { return from; },
                         [vref](float value) {
                           if (vref) vref->SetDirectionAScale(value);
                         },
                         w, touchTime)
                     .SetLink(*veer);
  } else if (veer) {
    veer->SetDirectionAScale(w);
  }
  scene().renderSettings().shadowDistance = 2 * scale * startShadowDistance;
}

void GameManager::ChangeFog() {
  if (holeLevel < 0 || static_cast<size_t>(holeLevel) >= std::size(kFogHeights)) return;
  SetFog(AssetPaths::kThemeJelly);
  SetFog(AssetPaths::kThemeStructure);
}

// holeLevel must be within the band table, which ChangeFog checks first. The values are written to
// the shared material itself, and only if an obstacle of the stage is drawn with it.
void GameManager::SetFog(const char* materialPath) {
  auto material = eng::Resources::Load<eng::Material>(materialPath);
  if (!material || !stageObject) return;
  const FogBand& band = kFogHeights[static_cast<size_t>(holeLevel)];
  for (Obstacle* o : stageObject->GetComponentsInChildren<Obstacle>(false)) {
    auto* renderer = o->gameObject().GetComponentInChildren<eng::Renderer>();
    if (!renderer || renderer->sharedMaterial() != material) continue;
    material->SetFloat("_FogMaxHeight", band.maxHeight);
    material->SetFloat("_FogMinHeight", band.minHeight);
  }
}

ENG_REGISTER_COMPONENT(GameManager)
