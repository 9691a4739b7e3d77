#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "game/Definition.h"

// What the player hears: short effects for the moments of a run and a light music
// loop, all silenced by the settings panel's sound switch. It only listens: the game
// manager's, the save data's, the hole's and the check points' notifications and the
// overlay's controls tell it what happened.
class GameSound : public eng::Component {
 public:
  const char* TypeName() const override { return "GameSound"; }
  void Visit(eng::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

  // Effects, by resource path.
  std::string swallowSound = "Audio/Swallow";
  std::string bombSound = "Audio/Bomb";
  std::string levelUpSound = "Audio/Level Up";
  std::string gateSound = "Audio/Gate";
  std::string stoneHitSound = "Audio/Stone Hit";
  std::string stoneCoverSound = "Audio/Stone Cover";
  std::string rankStepSound = "Audio/Rank Step";
  std::string chestLandSound = "Audio/Chest Land";
  std::string chestOpenSound = "Audio/Chest Open";
  std::string gemSound = "Audio/Gem";
  std::string buttonSound = "Audio/Button";
  std::string toggleSound = "Audio/Toggle";
  std::string music = "Audio/Music";
  // The music is full during play and steps back on the ready, death and end screens.
  float musicPlayVolume = 0.55f;
  float musicQuietVolume = 0.22f;
  // A swallow's pitch rises by this factor across one level's gauge.
  float swallowPitchRise = 0.6f;
  // Gem ticks closer together than this are dropped, so a burst stays a soft patter.
  float gemTickInterval = 0.06f;

  // The moments of the course's gates and ending.
  void OnGatePassed();
  void OnStoneHit();
  void OnStoneCover();
  void OnRankStep(int index);
  void OnChestOpened();

 private:
  void OnChangeState();
  void OnChangeHoleLevel();
  void OnScore(ObstacleScoreType type);
  void OnChangeGem();
  void OnChangeSound();
  void ListenToStage();
  void ListenToControls();
  void Play(const std::string& path, float volume = 1, float pitch = 1);

  std::vector<eng::Subscription> subscriptions_;
  std::vector<eng::Subscription> stageSubscriptions_;
  int gemsShown_ = 0;
  double lastGemTick_ = -1;
};
