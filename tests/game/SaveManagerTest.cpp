/*
 * Checks the save manager against a settings store in a temporary folder: defaults on a first
 * launch, reading stored flags, and which changes are written at once or only by a later save. The
 * store must hold its test values before the manager is launched, because launching loads them.
 * What was really written is checked by opening the same folder a second time.
 */
#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "engine/render/Animation.h"
#include "engine/ui/Toggle.h"
#include "game/SaveManager.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

class SaveManagerTest : public testing_support::SceneTest {
 protected:
  void SetUp() override { eng::Prefs::OpenDefault(dir.path()); }
  // The default store is global, so it is closed before the next test opens its own.
  void TearDown() override { eng::Prefs::CloseDefault(); }

  eng::Toggle* MakeSwitch(const char* name) {
    eng::GameObject* go = scene.CreateObject(name);
    go->AddComponent<eng::Animation>();
    return go->AddComponent<eng::Toggle>();
  }
  // A save manager wired to two switches, created the way the scene creates it.
  SaveManager* Launch() {
    sound = MakeSwitch("Sound");
    haptic = MakeSwitch("Haptic");
    eng::GameObject* go = scene.CreateObject("Save");
    // The object stays inactive while the switches are wired, so the manager starts up with both
    // references in place once it is activated.
    go->SetActive(false);
    auto* save = go->AddComponent<SaveManager>();
    save->soundToggle.Reset(sound);
    save->hapticToggle.Reset(haptic);
    go->SetActive(true);
    return save;
  }
  static const std::string& Clip(eng::Toggle* t) {
    return t->gameObject().GetComponent<eng::Animation>()->lastPlayed();
  }
  // Reopens the store from disk, as the next launch would see it.
  int Stored(const char* key, int fallback = -99) {
    // A second store on the same folder sees what is on disk and not what the open store merely
    // holds. The fallback of -99 cannot be mistaken for a stored 0 or 1.
    eng::Prefs fresh(dir.path());
    return fresh.GetInt(key, fallback);
  }

  testing_support::TempDir dir;
  eng::Toggle* sound = nullptr;
  eng::Toggle* haptic = nullptr;
};

TEST_F(SaveManagerTest, FirstLaunchUsesDefaultsAndLogsTheFirstRunLineOnce) {
  LogCapture log;
  SaveManager* save = Launch();
  EXPECT_EQ(save->GetLastStage(), 1);
  EXPECT_EQ(save->GetGem(), 0);
  EXPECT_TRUE(save->GetSound());
  EXPECT_TRUE(save->GetHaptics());
  EXPECT_FALSE(save->GetReview());
  EXPECT_EQ(Clip(sound), "Setting Toggle On");
  EXPECT_EQ(Stored("FIRST"), 1);
  EXPECT_EQ(Stored("STAGE"), -99);  // nothing else is written on a first run
  // FIRST is stored by now, so loading again must not log the first-run line a second time.
  save->Load();
  EXPECT_EQ(log.Count("Clear 0 Point"), 1u);
}

TEST_F(SaveManagerTest, StoredFlagsReadTrueOnlyWhenExactlyOne) {
  eng::Prefs::Default().SetInt("SOUND", 0);
  // 2 is neither of the values a switch stores. It has to read as off, so a plain test for
  // non-zero would fail here.
  eng::Prefs::Default().SetInt("HAPTICS", 2);
  eng::Prefs::Default().SetInt("REVIEW", 1);
  eng::Prefs::Default().SetInt("STAGE", 7);
  SaveManager* save = Launch();
  EXPECT_FALSE(save->GetSound());
  EXPECT_FALSE(sound->isOn());
  EXPECT_EQ(Clip(sound), "Setting Toggle Off");
  EXPECT_FALSE(save->GetHaptics());
  EXPECT_TRUE(save->GetReview());
  EXPECT_EQ(save->GetLastStage(), 7);
}

TEST_F(SaveManagerTest, GemsNotifyAndWaitForTheNextSave) {
  SaveManager* save = Launch();
  int notified = 0;
  auto sub = save->OnChangeGem.Subscribe([&] { ++notified; });
  save->AddGem(3);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(save->GetGem(), 3);
  // The new total exists only in memory until Save is called, although listeners have already been
  // told.
  EXPECT_EQ(Stored("GEM"), -99);
  save->Save();
  EXPECT_EQ(Stored("GEM"), 3);
  EXPECT_EQ(Stored("FIRST"), 1);
}

TEST_F(SaveManagerTest, SwitchesSaveAtOnceAndSoundNotifiesBeforeClipAndSave) {
  SaveManager* save = Launch();
  std::string clipSeen;
  int storedSeen = -1;
  // The listener notes the clip and the stored value at the moment of the event. The old clip and
  // -99 show that the event comes before both the new clip and the write.
  auto sub = save->OnChangeSound.Subscribe([&] {
    clipSeen = Clip(sound);
    storedSeen = Stored("SOUND");
  });
  sound->Click();  // the player turns sound off
  EXPECT_FALSE(save->GetSound());
  EXPECT_EQ(clipSeen, "Setting Toggle On");
  EXPECT_EQ(storedSeen, -99);
  EXPECT_EQ(Clip(sound), "Setting Toggle Off");
  EXPECT_EQ(Stored("SOUND"), 0);

  int soundEvents = 0;
  auto sub2 = save->OnChangeSound.Subscribe([&] { ++soundEvents; });
  save->SetHaptics(false);
  // Haptics has no part in the sound event, yet like sound it plays its clip and is stored at
  // once.
  EXPECT_EQ(soundEvents, 0);
  EXPECT_EQ(Clip(haptic), "Setting Toggle Off");
  EXPECT_EQ(Stored("HAPTICS"), 0);
}

}  // namespace
