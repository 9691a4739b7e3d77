/*
 * Loads the stage, gem count and switches from the preference store, keeps them in memory and
 * writes them back together. Awake publishes the instance, loads, and only then subscribes to the
 * toggles. A flipped toggle calls SetSound or SetHaptics, which updates the field, plays the
 * switch clip and ends in Save().
 */
#include "game/SaveManager.h"

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Animation.h"
#include "engine/ui/Toggle.h"

SaveManager* SaveManager::Instance = nullptr;

namespace {
constexpr const char* kFirst = "FIRST";
constexpr const char* kStage = "STAGE";
constexpr const char* kGem = "GEM";
constexpr const char* kSound = "SOUND";
constexpr const char* kHaptics = "HAPTICS";
constexpr const char* kReview = "REVIEW";

// Flags are stored as 1 or 0; anything but exactly 1 reads as off.
bool ReadFlag(const char* key, int fallback) {
  // With no stored value the fallback decides: ReadFlag(kSound, 1) gives on and ReadFlag(kReview,
  // 0) gives off. A stored 2 reads as off.
  return eng::Prefs::Default().GetInt(key, fallback) == 1;
}
}  // namespace

void SaveManager::Visit(eng::FieldVisitor& v) {
  v.Field("soundToggle", soundToggle);
  v.Field("hapticToggle", hapticToggle);
}

void SaveManager::Awake() {
  Instance = this;
  Load();
  // The settings panel's switches report their new value here.
  if (eng::Toggle* t = soundToggle.Get())
    soundBinding_ = t->onValueChanged.Subscribe([this] { SetSound(soundToggle->isOn()); });
  if (eng::Toggle* t = hapticToggle.Get())
    hapticBinding_ = t->onValueChanged.Subscribe([this] { SetHaptics(hapticToggle->isOn()); });
}

void SaveManager::OnDestroy() {
  // If a second manager has taken over Instance in its Awake, destroying the older one must not
  // clear the newer pointer.
  if (Instance == this) Instance = nullptr;
}

void SaveManager::Load() {
  eng::Prefs& prefs = eng::Prefs::Default();
  // Only the marker is written on a first launch; the other keys get their starting values from
  // the fallbacks below.
  if (prefs.GetInt(kFirst, 0) != 1) {
    prefs.SetInt(kFirst, 1);
    prefs.Save();
    spdlog::info("Clear 0 Point");
  }
  gem = prefs.GetInt(kGem, 0);
  stage = prefs.GetInt(kStage, 1);
  savedStage_ = stage;
  sound = ReadFlag(kSound, 1);
  haptics = ReadFlag(kHaptics, 1);
  review = ReadFlag(kReview, 0);
  ShowSwitch(soundToggle.Get(), sound);
  ShowSwitch(hapticToggle.Get(), haptics);
}

void SaveManager::Save() {
  eng::Prefs& prefs = eng::Prefs::Default();
  // Writes all the values, so flipping a switch also stores a stage or gem total that was still
  // only in memory.
  prefs.SetInt(kStage, stage);
  savedStage_ = stage;
  prefs.SetInt(kGem, gem);
  prefs.SetInt(kSound, sound ? 1 : 0);
  prefs.SetInt(kHaptics, haptics ? 1 : 0);
  prefs.SetInt(kReview, review ? 1 : 0);
  prefs.Save();
}

void SaveManager::AddGem(int value) {
  // The listeners run after the total has changed, so GetGem() gives them the new value.
  gem += value;
  OnChangeGem.Raise();
}

void SaveManager::SetSound(bool value) {
  sound = value;
  OnChangeSound.Raise();
  if (eng::Toggle* t = soundToggle.Get()) PlayClip(t, value);
  Save();
}

void SaveManager::SetHaptics(bool value) {
  haptics = value;
  if (eng::Toggle* t = hapticToggle.Get()) PlayClip(t, value);
  Save();
}

void SaveManager::ShowSwitch(eng::Toggle* toggle, bool on) {
  if (!toggle) return;
  // Setting the switch without a notification keeps loading from running SetSound or SetHaptics,
  // and so from saving.
  toggle->SetIsOnWithoutNotify(on);
  PlayClip(toggle, on);
}

void SaveManager::PlayClip(eng::Toggle* toggle, bool on) {
  if (auto* anim = toggle->gameObject().GetComponent<eng::Animation>())
    anim->Play(on ? kClipOn : kClipOff);
}

ENG_REGISTER_COMPONENT(SaveManager)
