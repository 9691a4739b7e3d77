#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/wiring/GameApp.h"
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
  void SetUp() override {
    eng::AppPaths::SetDataDir(data.path());
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
    eng::Resources::ClearCache();
    eng::Prefs::OpenDefault(data.path());
    auto fake = std::make_unique<FakeAudio>();
    audio = fake.get();
    eng::Audio::Install(std::move(fake));
  }
  void TearDown() override {
    eng::Audio::Install(nullptr);
    eng::Prefs::CloseDefault();
    eng::Resources::ClearCache();
  }

  std::unique_ptr<GameSession> Session(double seconds) {
    AppOptions options;
    options.headless = true;
    options.autoplay = true;
    options.stage = 1;
    options.seconds = seconds;
    auto session = std::make_unique<GameSession>(options);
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

  testing_support::TempDir data;
  FakeAudio* audio = nullptr;
};

TEST_F(GameSoundTest, ARunIsHeardAsItsSwallowsLevelUpsAndMusic) {
  auto session = Session(30);
  int levelUps = 0;
  auto sub = GameManager::Instance->OnChangeHoleLevel.Subscribe([&] {
    if (GameManager::Instance->State() == GameState::PLAY) ++levelUps;
  });
  Play(*session);
  const auto heard = audio->Heard();
  EXPECT_EQ(Count(heard, "Audio/Swallow"),
            static_cast<size_t>(GameManager::Instance->GetHolePoint()));
  ASSERT_GE(levelUps, 1);
  EXPECT_EQ(Count(heard, "Audio/Level Up"), static_cast<size_t>(levelUps));
  EXPECT_EQ(audio->music, "Audio/Music");
  EXPECT_FLOAT_EQ(audio->musicVolume, 0.55f);

  // Within a level the swallow climbs with the gauge; a level-up starts it low again.
  float lastPitch = 0;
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
  session->Shutdown();
}

TEST_F(GameSoundTest, TheSoundSwitchSilencesEverythingAndIsKeptAcrossARestart) {
  {
    auto session = Session(3);
    Play(*session);
    EXPECT_FALSE(audio->muted());
    // The player's tap on the settings panel's switch.
    SaveManager::Instance->soundToggle.Get()->Click();
    EXPECT_TRUE(audio->muted());
    session->Shutdown();
  }
  audio->effects.clear();
  auto session = Session(25);
  EXPECT_TRUE(audio->muted()) << "the switch's state comes back on the next start";
  Play(*session);
  EXPECT_FALSE(audio->effects.empty());
  EXPECT_TRUE(audio->Heard().empty());

  SaveManager::Instance->soundToggle.Get()->Click();
  EXPECT_FALSE(audio->muted());
  session->Shutdown();
}

}  // namespace
