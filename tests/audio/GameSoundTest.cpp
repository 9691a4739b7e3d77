/*
 * Plays whole runs of the real game and checks the order, number and pitch of the sounds it asks
 * for. A recorder takes the place of the sound layer, and the expected counts come from the game's
 * own state, such as its points, level changes and gates. One run goes through to the end scene,
 * one dies at the first gate, and a pair shows that the sound switch outlives a restart. A session
 * has to be started, stepped until it ends or reaches the wanted state, and then shut down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/wiring/GameApp.h"
#include "course/StageCheckPoint.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Toggle.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "support/FakeAudio.h"
#include "support/SceneFixture.h"

namespace {

// The real game scene and a shipped stage, played by the built-in player, with the
// sound layer replaced by a recorder.
class GameSoundTest : public ::testing::Test {
 protected:
  // Install takes ownership of the recorder, so its address is kept first. The plain pointer is
  // for reading what was recorded, up to the moment TearDown replaces the recorder.
  void SetUp() override {
    auto fake = std::make_unique<FakeAudio>();
    audio = fake.get();
    eng::Audio::Install(std::move(fake));
  }
  void TearDown() override { eng::Audio::Install(nullptr); }

  std::unique_ptr<GameSession> Session(double seconds, bool autoplay = true) {
    AppOptions options;
    options.headless = true;
    options.autoplay = autoplay;
    options.stage = 1;
    options.seconds = seconds;
    auto session = std::make_unique<GameSession>(options);
    // A fatal assertion cannot be used in a function that returns a value, so a failed start is
    // noted and the session is returned all the same.
    EXPECT_TRUE(session->Start()) << session->error();
    return session;
  }
  static void Play(GameSession& session) {
    while (session.Step()) {
    }
  }
  static size_t Count(const std::vector<std::string>& heard, const std::string& path) {
    return static_cast<size_t>(std::count(heard.begin(), heard.end(), path));
  }

  testing_support::ShippedGameData data;
  FakeAudio* audio = nullptr;
};

TEST_F(GameSoundTest, ARunIsHeardFromItsSwallowsThroughTheRankWalkToTheGems) {
  auto session = Session(60);
  int levelUps = 0;
  auto sub = GameManager::Instance->OnChangeHoleLevel.Subscribe([&] {
    // Level changes outside play are left out of the count, which is later compared with the
    // level-up sounds.
    if (GameManager::Instance->State() == GameState::PLAY) ++levelUps;
  });
  Play(*session);
  const GameManager* gm = GameManager::Instance;
  ASSERT_EQ(gm->State(), GameState::END_SCENE);
  size_t gates = 0;
  // Check points that have a stone to pass are the gates; the others, the end among them, make no
  // gate sound.
  for (const auto& point : gm->GetCheckPoints())
    if (point && point->checkType == StageCheckPoint::CheckType::PASS && point->stoneObject)
      ++gates;
  const auto heard = audio->Heard();
  EXPECT_EQ(Count(heard, "Audio/Swallow"), static_cast<size_t>(gm->GetHolePoint()));
  ASSERT_GE(levelUps, 1);
  EXPECT_EQ(Count(heard, "Audio/Level Up"), static_cast<size_t>(levelUps));
  EXPECT_EQ(audio->music, "Audio/Music");
  EXPECT_GE(gates, 1u);
  EXPECT_EQ(Count(heard, "Audio/Gate"), gates) << "every gate let the grown hole through";

  // Within a level the swallow climbs with the gauge; a level-up starts it low again.
  float lastPitch = 0;
  // A last pitch of 0 means there is nothing to compare with, so the first swallow after a
  // level-up or a bomb is not taken for a climb or a fall.
  int climbs = 0;
  for (const auto& e : audio->effects) {
    if (e.path == "Audio/Level Up" || e.path == "Audio/Bomb") lastPitch = 0;
    if (e.path != "Audio/Swallow") continue;
    EXPECT_GE(e.pitch, 1.0f);
    EXPECT_LE(e.pitch, 1.6f + 1e-4f);
    if (lastPitch > 0 && e.pitch > lastPitch) ++climbs;
    lastPitch = e.pitch;
  }
  EXPECT_GT(climbs, 5);

  // The end walk: one rising step per mark up to the end score, then the chest, then gems.
  std::vector<float> steps;
  // Positions in the list of effects stand in for time, so comparing two of them shows which sound
  // was requested first.
  size_t lastSwallow = 0, firstStep = 0, lastStep = 0, chest = 0, firstGem = 0;
  for (size_t i = 0; i < audio->effects.size(); ++i) {
    const auto& e = audio->effects[i];
    if (e.path == "Audio/Swallow") lastSwallow = i;
    if (e.path == "Audio/Rank Step") {
      if (steps.empty()) firstStep = i;
      lastStep = i;
      steps.push_back(e.pitch);
    }
    if (e.path == "Audio/Chest Open") chest = i;
    if (e.path == "Audio/Gem" && firstGem == 0) firstGem = i;
  }
  // The marks count from 0, so an end score of 4 gives five steps and even a score of 0 gives one.
  EXPECT_EQ(steps.size(), static_cast<size_t>(gm->GetHoleEndScore() + 1));
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
  EXPECT_LT(lastSwallow, firstStep);
  EXPECT_EQ(Count(heard, "Audio/Chest Open"), 1u);
  EXPECT_GT(chest, lastStep);
  // A run that earned no gems has no gem sound to look for.
  if (SaveManager::Instance->GetGem() > 0) {
    EXPECT_GT(firstGem, chest);
    // Ticks are thinned out, never more than the gems that arrived.
    EXPECT_GE(Count(heard, "Audio/Gem"), 1u);
    EXPECT_LE(Count(heard, "Audio/Gem"), static_cast<size_t>(SaveManager::Instance->GetGem()));
  }
  session->Shutdown();
}

TEST_F(GameSoundTest, AHoleTooSmallForAGateHearsTheStoneStrikeThenCoverIt) {
  auto session = Session(60, false);
  // The built-in player is off here, so the session waits in READY and the gauges can be changed
  // before the stage starts.
  while (session->Step() && GameManager::Instance->State() != GameState::READY) {
  }
  // Gauges too long to fill: the hole arrives at the first gate still at its first level.
  for (int& max : GameManager::Instance->holeSubLevelMaxValue) max = 10000;
  GameManager::Instance->StartStage();
  while (session->Step() && GameManager::Instance->State() != GameState::DEATH) {
  }
  // The loop above also ends when the session runs out of time; this tells the two endings apart.
  ASSERT_EQ(GameManager::Instance->State(), GameState::DEATH);
  const auto heard = audio->Heard();
  const auto hit = std::find(heard.begin(), heard.end(), "Audio/Stone Hit");
  const auto cover = std::find(heard.begin(), heard.end(), "Audio/Stone Cover");
  ASSERT_NE(hit, heard.end());
  ASSERT_NE(cover, heard.end());
  EXPECT_LT(hit, cover);
  EXPECT_EQ(Count(heard, "Audio/Gate"), 0u);
  EXPECT_FLOAT_EQ(audio->musicVolume, 0.22f) << "the music steps back on the death screen";
  session->Shutdown();
}

TEST_F(GameSoundTest, TheSoundSwitchSilencesEverythingAndIsKeptAcrossARestart) {
  {
    // The block destroys the first session before the second one is made, as a real restart would.
    auto session = Session(3);
    Play(*session);
    EXPECT_FALSE(audio->muted());
    // The player's tap on the settings panel's switch.
    SaveManager::Instance->soundToggle.Get()->Click();
    EXPECT_TRUE(audio->muted());
    session->Shutdown();
  }
  // The recorder outlives the session, so what the first run left behind is cleared before the
  // second is judged.
  audio->effects.clear();
  auto session = Session(25);
  EXPECT_TRUE(audio->muted()) << "the switch's state comes back on the next start";
  Play(*session);
  // The full list holds requests made while muted as well, and Heard leaves those out. The game
  // therefore went on asking for sounds, and none of them could be heard.
  EXPECT_FALSE(audio->effects.empty());
  EXPECT_TRUE(audio->Heard().empty());

  SaveManager::Instance->soundToggle.Get()->Click();
  EXPECT_FALSE(audio->muted());
  session->Shutdown();
}

}  // namespace
