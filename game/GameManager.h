#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "game/Definition.h"

#include "engine/tween/Tween.h"

class CameraControl;
class GameCanvas;
class Hole;
class StageCheckPoint;
namespace eng {
class Image;
class Template;
}  // namespace eng

// Owns a run: the game state and its notifications, stage preparation, the hole's
// growth and the per-frame drive of the hole.
class GameManager : public eng::Component {
 public:
  static GameManager* Instance;

  const char* TypeName() const override { return "GameManager"; }
  void Visit(eng::FieldVisitor& v) override;
  // Every per-level list needs an entry for each hole level: a shorter one would be read
  // past its end at a level-up.
  std::optional<eng::FieldProblem> CheckLoadedFields() const override;
  static constexpr size_t kHoleLevelCount = 3;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  GameState State() const { return _state; }
  void SetState(GameState state);

  bool PrepareStage(int level, bool first);
  void SetSplitMode(SplitMode mode, float width);
  SplitMode GetSpliteMode() const { return splitMode; }
  float GetSpliteWidth() const { return splitWidth; }

  // Growth model.
  void CalcSubLevel(StageDifficulty diff);
  void ChangeHoleSubLevel(int subLevel, bool rescaleAnim);
  void AddHoleGauge(int value);
  void IncreaseGround(float touchTime);
  // Height fog of the shared theme materials for the current hole level.
  void ChangeFog();
  void NextPrepareStage();
  void RePrepareStage();
  void PrevPrepareStage();
  void StartStage();
  void DeathStage();
  void EndStage();

  // Which stage template a stage number plays: 1 to 50 as they are, then 10 to 50 again.
  static int StageTemplateNumber(int level);
  // The stage after `level`: numbers are 32-bit, so the last one is followed by itself.
  static int NextStageNumber(int level);

  Hole* GetHoleObject() const;
  CameraControl* GetCameraControl() const;
  GameCanvas* GetGameCanvas() const;
  eng::GameObject* GetStageObject() const { return stageObject.Get(); }
  int GetStageStartLevel() const { return stageStartLevel; }
  int GetCurrentStage() const { return stageLevel; }
  StageTheme GetStageTheme() const { return stageTheme; }
  EndTheme GetEndTheme() const { return endTheme; }
  int GetHoleLevel() const { return holeLevel; }
  int GetHoleSubLevel() const { return holeSubLevel; }
  int GetHolePoint() const { return holePoint; }
  float GetHoleStartSize() const { return holeStartSize; }
  float GetHoleSpeed() const;
  float CalcHoleSize(int level, int sub) const;
  float GetHoleSize() const { return CalcHoleSize(holeLevel, holeSubLevel); }
  int GetSubLevelMax(int level) const { return holeSubLevelMaxValue[static_cast<size_t>(level)]; }
  int GetCurrentSubLevelMax() const { return GetSubLevelMax(holeLevel); }
  // The rank, 0 to 12, that the gauge reaches on the level-2 scale.
  int GetHoleEndScore() const;
  // Writes the growth tuning to "<data path>/setting.txt" for the stage simulator.
  // False (with the reason logged) when a list is too short or the file cannot be written.
  bool WriteSetting() const;
  std::string SettingText() const;
  const std::vector<eng::Ref<StageCheckPoint>>& GetCheckPoints() const { return holeCheckPoints; }
  // The last stage preparation's failure (a missing or broken template), or empty.
  const std::string& GetStageError() const { return stageError_; }

  eng::Signal PlayUpdateEvent;
  eng::Signal OnChangeState;
  eng::Signal OnChangeHoleLevel;
  eng::Signal OnChangeHoleSubLevel;

  GameState _state = GameState::NONE;
  bool fade = false;
  eng::Ref<CameraControl> cameraControl;
  eng::Ref<GameCanvas> gameCanvas;
  eng::Ref<eng::Image> fadePanel;
  int startStage = 1;
  float startShadowDistance = 0;
  float holeSpeed = 10;
  float holeStartSize = 2;
  eng::Ref<Hole> holeObject;
  std::vector<float> holeLevelScaleFactor{1, 1, 1};
  std::vector<float> holeLevelSpeedFactor{1, 1, 1};
  std::vector<float> holeLevelMapFactor{1, 1, 1};
  std::vector<float> holeSubLevelScaleFactor{1, 1, 1};
  std::vector<float> holeSubLevelScaleFactorOrig;
  std::vector<int> holeSubLevelMaxValue{1, 1, 1};
  std::vector<eng::Ref<StageCheckPoint>> holeCheckPoints;
  int holeLevel = 0;
  int holeSubLevel = 0;
  int holePoint = 0;
  int stageLevel = 0;
  int stageStartLevel = 0;
  StageTheme stageTheme = StageTheme::T1;
  EndTheme endTheme = EndTheme::ANIMAL;
  eng::Ref<eng::GameObject> stageObject;
  eng::Tween touchTween;
  SplitMode splitMode = SplitMode::NONE;
  float splitWidth = 0;

 private:
  // Prepares a stage in its steps; a stage that fails to load or build leaves
  // stageError_ set and is never saved as the one to resume.
  void CreateStage(int level);
  std::shared_ptr<eng::Template> LoadStageTemplate(int level);
  bool BuildStage(const eng::Template& tmpl, int level);
  void FailStage(std::string error);
  StageDifficulty BindStage();
  void ResetGrowth(StageDifficulty difficulty);
  void SetUpCameraAndFog();
  // The first stage of a launch: the saved one, else the nearest one below it that builds.
  void ResumeSavedStage();
  void GlideToEndPoint();
  void MoveToStage(int level);
  void ShowInterstitialAfter(int leavingStage);
  // Sets the fade panel's alpha to `from` and tweens it to `to`.
  eng::Tween FadePanel(float from, float to, float delay);
  void FadeInNewStage();
  // Asks for the review that moving to the review stage left due, if any.
  void AskDueReview();
  void SetFog(const char* materialPath);

  std::string stageError_;
  bool quietStageErrors_ = false;  // while looking for a stage to fall back on
  bool reviewDue_ = false;         // the review stage was entered while the fade still covers it
  // The stage last begun and how many times in a row it has been.
  int attemptStage_ = 0;
  int attempt_ = 0;
};
