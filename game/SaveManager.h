/*
 * Keeps working copies of the stored values in plain fields, which the getters read. SetSound and
 * SetHaptics write the whole set to the store at once; AddGem and the other setters change memory
 * only and wait for a later Save().
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace eng {
class Toggle;
}

// The player's progress and settings, kept in the preference store between launches.
class SaveManager : public eng::Component {
 public:
  // Null until an Awake has run and again after that object's OnDestroy, so callers have to test
  // it.
  static SaveManager* Instance;

  const char* TypeName() const override { return "SaveManager"; }
  void Visit(eng::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  void Load();
  void Save();

  int GetLastStage() const { return stage; }
  void SetLastStage(int value) { stage = value; }
  // The stage the store holds, whatever has been set since it was last loaded or saved.
  int GetSavedStage() const { return savedStage_; }
  int GetGem() const { return gem; }
  void AddGem(int value);
  bool GetSound() const { return sound; }
  void SetSound(bool value);
  bool GetHaptics() const { return haptics; }
  void SetHaptics(bool value);
  bool GetReview() const { return review; }
  void SetReview(bool value) { review = value; }

  int stage = 1;
  int gem = 0;
  bool sound = true;
  bool haptics = true;
  bool review = false;
  eng::Ref<eng::Toggle> soundToggle;
  eng::Ref<eng::Toggle> hapticToggle;

  eng::Signal OnChangeGem;
  eng::Signal OnChangeSound;

  static constexpr const char* kClipOn = "Setting Toggle On";
  static constexpr const char* kClipOff = "Setting Toggle Off";

 private:
  static void ShowSwitch(eng::Toggle* toggle, bool on);
  static void PlayClip(eng::Toggle* toggle, bool on);
  // Set only by Load and Save; starts at 1, the same value Load falls back to when no stage is
  // stored.
  int savedStage_ = 1;
  eng::Subscription soundBinding_;
  eng::Subscription hapticBinding_;
};
