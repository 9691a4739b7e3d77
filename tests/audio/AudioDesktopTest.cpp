/*
 * Plays the shipped sounds through AudioDesktop on a silent driver and checks what it reports: the
 * number of playing effects, the music state of SDL_mixer and the log. SetUp opens a new
 * AudioDesktop for each test and points the resource root at the shipped assets; one test then
 * moves the root to a folder with a missing and a broken sound.
 */
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/platform/AudioDesktop.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

// SDL2_mixer itself, on SDL's dummy sound driver: what a machine without speakers runs.
class AudioDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before Open, because SDL picks its driver when audio is initialised.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
    std::string warning;
    audio = eng::AudioDesktop::Open(warning);
    ASSERT_NE(audio, nullptr) << warning;
  }
  // Gives the names as the player takes them, without extension: Audio/Swallow.wav becomes
  // Audio/Swallow.
  static std::vector<std::string> ShippedSounds() {
    std::vector<std::string> paths;
    for (const auto& f :
         std::filesystem::directory_iterator(std::string(HOLE_SOURCE_ASSETS) + "/Audio"))
      if (f.path().extension() == ".wav") paths.push_back("Audio/" + f.path().stem().string());
    return paths;
  }
  std::unique_ptr<eng::AudioDesktop> audio;
};

TEST_F(AudioDesktopTest, EveryShippedSoundLoadsAndPlaysAtAnyPitch) {
  LogCapture log;
  const auto sounds = ShippedSounds();
  // Keeps the test from passing on an empty or half-filled folder.
  ASSERT_GE(sounds.size(), 13u);
  audio->Preload(sounds);
  for (const auto& s : sounds)
    for (float pitch : {1.0f, 0.8f, 1.35f, 2.0f}) audio->PlayEffect(s, 0.5f, pitch);
  EXPECT_GT(audio->playingEffects(), 0);
  audio->PlayMusic("Audio/Music");
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  // The streamed text is evaluated only on failure, when there is at least one line for front() to
  // return.
  EXPECT_EQ(log.Count("audio:"), 0u) << log.Lines().front();
}

TEST_F(AudioDesktopTest, MutingStopsWhatPlaysAndIgnoresNewSoundsUntilUnmuted) {
  audio->PlayMusic("Audio/Music");
  audio->PlayEffect("Audio/Level Up", 1, 1);
  audio->SetMuted(true);
  EXPECT_EQ(audio->playingEffects(), 0);
  // -1 asks SDL_mixer for the volume without changing it.
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  audio->PlayEffect("Audio/Level Up", 1, 1);
  EXPECT_EQ(audio->playingEffects(), 0);
  audio->SetMusicVolume(0.5f);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0) << "a volume change while muted stays silent";
  audio->SetMuted(false);
  // The volume set while muted must have been remembered: half of 128 is 64.
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
  audio->PlayEffect("Audio/Level Up", 1, 1);
  EXPECT_EQ(audio->playingEffects(), 1);
}

TEST_F(AudioDesktopTest, AMissingOrUnreadableSoundIsReportedOnceByPathAndStaysSilent) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "Audio");
  testing_support::WriteFile(dir / "Audio/Broken.wav", "RIFF not really");
  eng::Resources::SetRoot(dir.path());
  LogCapture log;
  // Three rounds ask for the same two sounds, so one log line for each proves that a failure is
  // remembered.
  for (int i = 0; i < 3; ++i) {
    audio->PlayEffect("Audio/Nowhere", 1, 1);
    audio->PlayEffect("Audio/Broken", 1, 1.2f);
  }
  audio->PlayMusic("Audio/Nowhere Music");
  EXPECT_EQ(log.Count("Audio/Nowhere stays silent"), 1u);
  EXPECT_EQ(log.Count("Audio/Broken stays silent"), 1u);
  EXPECT_EQ(log.Count("Audio/Nowhere Music stays silent"), 1u);
  EXPECT_EQ(audio->playingEffects(), 0);
}

}  // namespace
