#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "hud/EndScreen.h"
#include "hud/PlayOverlay.h"

namespace eng {
class Button;
class Image;
class RectTransform;
class Text;
class TweenSequence;
}  // namespace eng

// The game's one screen overlay: state popups, stage numbers, the level gauge and
// badge, the progress bar, the hole marker, the gem counter and the death message
// during play; the rank row, the tier banner and the gem reward at the end.
// It only listens to the game manager and the save data; nothing waits for it.
class GameCanvas : public eng::Component {
 public:
  static constexpr int kMaxShownGems = 99999;

  const char* TypeName() const override { return "GameCanvas"; }
  void Visit(eng::FieldVisitor& v) override;
  // The picture and marker tables are read by level, tier and rank: a shorter one would
  // leave a gauge cell, marker, icon or sign missing the first time play reaches it.
  std::optional<eng::FieldProblem> CheckLoadedFields() const override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OnChangeState();
  void OnChangeHoleLevel();
  void OnChangeHoleSubLevel();
  void OnChangeGem();
  void InitLevelStage();
  void LinkSite(const std::string& url);

  // End-of-stage presentation, driven by the check points and the ending.
  void ClearRankSprite();
  void AddRankSprite(int value, eng::GameObject* worldSprite, float time);
  void EndRankSprite(float time);
  void StartEnding();
  void ShowEndBanner();
  void CreateClearGem(eng::Vec3 worldPos);

  eng::Ref<eng::GameObject> levelObject;
  eng::Ref<eng::GameObject> levelHoleTarget;
  eng::Ref<eng::Text> levelCurrentText;
  eng::Ref<eng::Text> levelNextText;
  eng::Ref<eng::Image> levelNextImage;
  std::vector<std::string> levelNextSprite;
  eng::Ref<eng::Image> levelProgressImage;
  std::vector<float> levelProgressEndZ{0, 0, 0};
  eng::Ref<eng::GameObject> levelGauge2;
  std::vector<eng::Ref<eng::Image>> levelGauge2Image;
  eng::Ref<eng::GameObject> levelGauge3;
  std::vector<eng::Ref<eng::Image>> levelGauge3Image;
  std::vector<eng::Ref<eng::GameObject>> levelPointSprite;
  eng::Ref<eng::GameObject> levelUpRoot;
  eng::Ref<eng::GameObject> levelUpSprite;
  eng::Ref<eng::GameObject> levelUpBackSprite;
  // The short cue of a level-up: the words and the badge of the level reached,
  // levelUpCueSprite[0] for the second level, [1] for the third.
  eng::Ref<eng::GameObject> levelUpCue;
  eng::Ref<eng::Image> levelUpCueBadge;
  std::vector<std::string> levelUpCueSprite;
  std::vector<eng::Ref<eng::Image>> levelGaugeImage;
  eng::Ref<eng::GameObject> readyGuideHand;
  // "STAGE n" on the ready screen, where the in-play stage numbers are hidden.
  eng::Ref<eng::Text> readyStageText;
  eng::Ref<eng::Text> deathValueText;
  eng::Ref<eng::Image> deathImage;
  eng::Ref<eng::Button> againButton;
  eng::Ref<eng::GameObject> rankSpriteRoot;
  eng::Ref<eng::GameObject> endHighlight;
  eng::Ref<eng::Image> rankBackImage;
  std::vector<std::string> rankBackSprite;
  std::vector<std::string> rankFailSprite;
  eng::Ref<eng::Button> clearButton;
  std::map<int, std::vector<eng::Ref<eng::RectTransform>>> rankSprite;
  eng::Ref<eng::GameObject> gemIcon;
  eng::Ref<eng::Text> gemText;
  eng::Ref<eng::GameObject> readyPopup;
  eng::Ref<eng::GameObject> deathPopup;
  eng::Ref<eng::GameObject> clearPopup;
  eng::Ref<eng::GameObject> endPopup;
  eng::Ref<eng::GameObject> gemPopup;

 private:
  void Subscribe();
  void StartIdleAnimations();

  PlayOverlay play_{*this};
  EndScreen end_{*this};
  std::vector<eng::Subscription> subscriptions_;
  bool subscribedToGame_ = false;
  bool subscribedToSave_ = false;
  eng::SequenceHandle failRank_;
};
