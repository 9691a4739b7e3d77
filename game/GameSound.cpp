/*
 * Turns notifications into audio requests. Start subscribes the handlers, and each handler chooses
 * a path, volume and pitch that Play passes to the shared audio object. Subscriptions sit in two
 * lists with different lifetimes: those on the current stage are dropped and rebuilt when the
 * state becomes READY, the others last until OnDestroy. Music is driven by the game state alone,
 * while the saved sound switch works through a global mute, so no handler has to test it.
 */
#include "game/GameSound.h"

#include "course/StageCheckPoint.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/FloatFunctions.h"
#include "engine/core/Scene.h"
#include "engine/platform/Audio.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "hole/HoleTrigger.h"

void GameSound::Visit(eng::FieldVisitor& v) {
  v.Field("swallowSound", swallowSound);
  v.Field("bombSound", bombSound);
  v.Field("levelUpSound", levelUpSound);
  v.Field("gateSound", gateSound);
  v.Field("stoneHitSound", stoneHitSound);
  v.Field("stoneCoverSound", stoneCoverSound);
  v.Field("rankStepSound", rankStepSound);
  v.Field("chestLandSound", chestLandSound);
  v.Field("chestOpenSound", chestOpenSound);
  v.Field("gemSound", gemSound);
  v.Field("buttonSound", buttonSound);
  v.Field("toggleSound", toggleSound);
  v.Field("music", music);
  v.Field("musicPlayVolume", musicPlayVolume);
  v.Field("musicQuietVolume", musicQuietVolume);
  v.Field("swallowPitchRise", swallowPitchRise);
  v.Field("gemTickInterval", gemTickInterval);
}

// Takes the saved gem count before any gem notification can arrive. Starting from 0 instead, a
// balance going from 100 to 80 would look like a gain and tick.
void GameSound::Start() {
  if (SaveManager* save = SaveManager::Instance) {
    subscriptions_.push_back(save->OnChangeSound.Subscribe([this] { OnChangeSound(); }));
    subscriptions_.push_back(save->OnChangeGem.Subscribe([this] { OnChangeGem(); }));
    gemsShown_ = save->GetGem();
  }
  if (GameManager* gm = GameManager::Instance) {
    subscriptions_.push_back(gm->OnChangeState.Subscribe([this] { OnChangeState(); }));
    subscriptions_.push_back(gm->OnChangeHoleLevel.Subscribe([this] { OnChangeHoleLevel(); }));
  }
  // The handlers run once by hand so that the present switch, stage and state take effect without
  // waiting for the next change.
  OnChangeSound();
  ListenToControls();
  ListenToStage();
  OnChangeState();
}

// The handlers capture `this`, so both lists must be emptied before the component goes away. The
// music plays in the shared audio object and has to be stopped explicitly.
void GameSound::OnDestroy() {
  subscriptions_.clear();
  stageSubscriptions_.clear();
  eng::Audio::Get().StopMusic();
}

// An empty path makes its moment silent, so clearing a field turns that one effect off.
void GameSound::Play(const std::string& path, float volume, float pitch) {
  if (!path.empty()) eng::Audio::Get().PlayEffect(path, volume, pitch);
}

// Without a save manager the sound stays on.
void GameSound::OnChangeSound() {
  const SaveManager* save = SaveManager::Instance;
  eng::Audio::Get().SetMuted(save && !save->GetSound());
}

void GameSound::OnChangeState() {
  const GameManager* gm = GameManager::Instance;
  if (!gm) return;
  const GameState state = gm->State();
  // In NONE nothing is played yet; the music begins with the first real state.
  if (state == GameState::NONE) return;
  // Preparation may have put a new stage object in place, so the handlers are attached afresh.
  if (state == GameState::READY) ListenToStage();
  auto& audio = eng::Audio::Get();
  audio.SetMusicVolume(state == GameState::PLAY ? musicPlayVolume : musicQuietVolume);
  audio.PlayMusic(music);
}

void GameSound::OnChangeHoleLevel() {
  const GameManager* gm = GameManager::Instance;
  // Stage preparation sets the starting level too; only a level reached in play is heard.
  if (gm && gm->State() == GameState::PLAY) Play(levelUpSound);
}

// With a rise of 0.6, a gauge at 5 of 10 gives a fill of 0.5 and a pitch of 1.3. The fill is held
// between 0 and 1, so 12 of 10 still gives 1.6, and a maximum of 0 gives the plain pitch.
void GameSound::OnScore(ObstacleScoreType type) {
  const GameManager* gm = GameManager::Instance;
  if (!gm) return;
  if (type == ObstacleScoreType::BOMB) {
    Play(bombSound);
    return;
  }
  // A level-up has its own sound; the swallow that caused it stays low under it.
  const int max = gm->GetCurrentSubLevelMax();
  const float fill =
      max > 0 ? static_cast<float>(gm->GetHoleSubLevel()) / static_cast<float>(max) : 0;
  Play(swallowSound, 0.8f, 1 + swallowPitchRise * std::fmin(1.0f, std::fmax(0.0f, fill)));
}

void GameSound::OnChangeGem() {
  const SaveManager* save = SaveManager::Instance;
  if (!save) return;
  const int gems = save->GetGem();
  const bool arrived = gems > gemsShown_;
  // Updated before the early returns, so spending lowers the mark too: 50 to 30 is silent, and 30
  // to 31 then ticks.
  gemsShown_ = gems;
  if (!arrived) return;
  const double now = scene().time().unscaledTime;
  // Only a tick that is played moves lastGemTick_. At an interval of 0.06, gains at 1.00, 1.03 and
  // 1.07 seconds play the first and third. The initial -1 means no tick yet.
  if (lastGemTick_ >= 0 && now - lastGemTick_ < gemTickInterval) return;
  lastGemTick_ = now;
  Play(gemSound, 0.5f);
}

void GameSound::OnGatePassed() {
  Play(gateSound);
}

void GameSound::OnStoneHit() {
  Play(stoneHitSound);
}

void GameSound::OnStoneCover() {
  Play(stoneCoverSound);
}

// Index 0 plays at the recorded pitch and index 12 at twice that, an octave higher.
void GameSound::OnRankStep(int index) {
  // One semitone up per mark, so the walk to a high rank climbs audibly.
  Play(rankStepSound, 0.8f, eng::Pow(2.0f, static_cast<float>(index) / 12.0f));
}

void GameSound::OnChestOpened() {
  // The thump of the landing under the lid's creak and sparkle.
  Play(chestLandSound);
  Play(chestOpenSound, 0.9f);
}

void GameSound::ListenToStage() {
  // Clearing first lets this run again for the same stage without doubling its sounds; with no
  // stage the list stays empty.
  stageSubscriptions_.clear();
  const GameManager* gm = GameManager::Instance;
  eng::GameObject* stage = gm ? gm->GetStageObject() : nullptr;
  if (!stage) return;
  for (HoleTrigger* trigger : stage->GetComponentsInChildren<HoleTrigger>(true))
    stageSubscriptions_.push_back(
        trigger->onScore.Subscribe([this](ObstacleScoreType type) { OnScore(type); }));
  for (StageCheckPoint* point : stage->GetComponentsInChildren<StageCheckPoint>(true)) {
    stageSubscriptions_.push_back(point->onGatePassed.Subscribe([this] { OnGatePassed(); }));
    stageSubscriptions_.push_back(point->onStoneHit.Subscribe([this] { OnStoneHit(); }));
    stageSubscriptions_.push_back(point->onStoneCover.Subscribe([this] { OnStoneCover(); }));
    stageSubscriptions_.push_back(point->onRankStep.Subscribe([this](int i) { OnRankStep(i); }));
    stageSubscriptions_.push_back(point->onChestOpened.Subscribe([this] { OnChestOpened(); }));
  }
}

// Appends without clearing, so it must run only once, or each click would sound twice. It covers
// the controls the scene holds at that moment.
void GameSound::ListenToControls() {
  for (eng::Button* button : scene().FindObjectsOfType<eng::Button>(true))
    subscriptions_.push_back(button->onClick.Subscribe([this] { Play(buttonSound, 0.7f); }));
  for (eng::Toggle* toggle : scene().FindObjectsOfType<eng::Toggle>(true))
    subscriptions_.push_back(toggle->onValueChanged.Subscribe([this] { Play(toggleSound, 0.7f); }));
}

ENG_REGISTER_COMPONENT(GameSound)
