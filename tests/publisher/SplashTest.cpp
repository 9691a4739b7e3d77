#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "publisher/AsyncSceneTransfer.h"
#include "publisher/LarkspurSplash.h"
#include "publisher/PublisherSettings.h"
#include "publisher/Tidemark.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

using Larkspur::LarkspurSplash;
using testing_support::WriteFile;

// Logo faded in and out: the earliest the game scene may appear.
constexpr double kLogoDone =
    LarkspurSplash::kDelay + 2 * LarkspurSplash::kFade + LarkspurSplash::kHold;

class Splash : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    // The shipped start-up scene, with the publisher's services it holds, in front of
    // a stand-in game scene.
    for (const char* file : {"Scenes/Startup.json", "Prefabs/Publisher.json"}) {
      std::filesystem::create_directories((assets / file).parent_path());
      std::filesystem::copy_file(std::filesystem::path(HOLE_SOURCE_ASSETS) / file, assets / file);
    }
    WriteFile(assets / "Scenes/Game.json", R"({"objects": [{"name": "Game Root"}]})");
    eng::Resources::SetRoot(assets.path());
  }
  // The start-up scene's publisher services start process-wide state (the reporting
  // library, the settings, the platform's services); ended here as the game ends them at
  // exit, or the next test in this process would find them started.
  void TearDown() override {
    Larkspur::Tidemark::Shutdown(0);
    Larkspur::PublisherSettings::Reset();
    eng::Platform::Clear();
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  }

  // One frame, with a short pause so the background parse gets its time.
  void Step() {
    scene.Frame(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool StepUntil(const std::function<bool()>& done, double maxGameSeconds) {
    // The limit counts game seconds from now, so a slow machine does not use it up; the pause in
    // each step is extra real time.
    const double end = scene.time().time + maxGameSeconds;
    while (!done()) {
      if (scene.time().time > end) return false;
      Step();
    }
    return true;
  }
  float LogoAlpha() {
    auto* splash = scene.FindObjectOfType<LarkspurSplash>();
    // -1 stands for no splash or no image. A check for alpha 0 therefore also proves that the logo
    // still exists.
    return splash && splash->image ? splash->image->color.a : -1;
  }

  testing_support::TempDir assets;
};

TEST_F(Splash, TheLogoFadesInAndOutBeforeTheGameSceneAppearsAndTheCanvasThenGoes) {
  scene.System<eng::SceneManager>().LoadScene("Startup");
  Step();
  EXPECT_FLOAT_EQ(LogoAlpha(), 0);
  auto* group = scene.FindObjectOfType<eng::CanvasGroup>();
  ASSERT_NE(group, nullptr);

  ASSERT_TRUE(StepUntil([&] { return LogoAlpha() >= 0.999f; }, 2));
  // No frame ran before the scene was loaded, so the scene time compares directly with sums of the
  // splash constants. The 1e-3 allows for rounding in the added frame times.
  EXPECT_GE(scene.time().time, LarkspurSplash::kDelay + LarkspurSplash::kFade - 1e-3);

  ASSERT_TRUE(StepUntil([&] { return scene.Find("Game Root") != nullptr; }, 5));
  EXPECT_GE(scene.time().time, kLogoDone - 1e-3) << "the game scene showed through the logo";
  EXPECT_FLOAT_EQ(LogoAlpha(), 0);
  EXPECT_EQ(scene.Find("Scene Transfer"), nullptr);
  ASSERT_NE(scene.Find("Splash Canvas"), nullptr) << "the splash fades over the game scene";
  EXPECT_EQ(scene.System<eng::SceneManager>().activeSceneName(), "Game");

  ASSERT_TRUE(StepUntil([&] { return scene.Find("Splash Canvas") == nullptr; }, 2));
  // The canvas needs one more fade after the logo is done, so it may not vanish earlier than that.
  EXPECT_GE(scene.time().time, kLogoDone + LarkspurSplash::kFade - 1e-3);
  EXPECT_NE(scene.Find("Game Root"), nullptr);
}

// The logo stands in the middle of a backdrop that covers the whole window, of any
// shape, and the game scene first shows under that backdrop, never as a sudden cut.
TEST_F(Splash, TheLogoIsCentredOnAWholeScreenBackdropThatTheGameSceneFadesInUnder) {
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{390, 844}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    eng::Screen::SetSurfaceSize(w, h);
    scene.System<eng::SceneManager>().LoadScene("Startup");
    Step();
    auto* splash = scene.FindObjectOfType<LarkspurSplash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(HOLE_SOURCE_ASSETS) /
                                        (splash->image->sprite + ".png")))
        << splash->image->sprite;
    const float sw = static_cast<float>(eng::Screen::width());
    const float sh = static_cast<float>(eng::Screen::height());
    const eng::Vec3 logo = splash->transform().position();
    EXPECT_NEAR(logo.x, sw / 2, 1.0f);
    EXPECT_NEAR(logo.y, sh / 2, 0.05f * sh);
    const eng::GameObject* backdrop = scene.Find("Splash Canvas/Backdrop");
    ASSERT_NE(backdrop, nullptr);
    const auto corners = backdrop->GetComponent<eng::RectTransform>()->GetWorldCorners();
    EXPECT_EQ(corners[0], eng::Vec3(0, 0, 0));
    EXPECT_EQ(corners[2], eng::Vec3(sw, sh, 0));
    EXPECT_FLOAT_EQ(backdrop->GetComponent<eng::Image>()->color.a, 1.0f);

    auto* group = scene.FindObjectOfType<eng::CanvasGroup>();
    ASSERT_TRUE(StepUntil([&] { return scene.Find("Game Root") != nullptr; }, 5));
    EXPECT_GT(group->alpha, 0.9f) << "the game scene appears under the backdrop";
    ASSERT_TRUE(StepUntil([&] { return scene.Find("Splash Canvas") == nullptr; }, 2));
  }
  eng::Screen::ResetSize();
}

TEST_F(Splash, ASlowLoadKeepsTheFadedSplashUntilTheGameSceneIsThere) {
  scene.System<eng::SceneManager>().LoadScene("Startup");
  // Holding the transfer back stands for a load that has not finished.
  auto* transfer = scene.FindObjectOfType<Larkspur::AsyncSceneTransfer>();
  // The load has put the objects in place without a frame, so the transfer can be switched off
  // before it gets its first one.
  transfer->SetEnabled(false);
  Step();
  auto* group = scene.FindObjectOfType<eng::CanvasGroup>();
  ASSERT_TRUE(StepUntil([&] { return group->alpha <= 0; }, kLogoDone + 2));
  // The group is already fully transparent; 60 more frames show that this alone does not remove
  // the canvas.
  for (int i = 0; i < 60; ++i) Step();
  ASSERT_NE(scene.Find("Splash Canvas"), nullptr);
  EXPECT_EQ(scene.Find("Game Root"), nullptr);

  transfer->SetEnabled(true);
  ASSERT_TRUE(StepUntil([&] { return scene.Find("Splash Canvas") == nullptr; }, 5));
  EXPECT_NE(scene.Find("Game Root"), nullptr);
}

TEST_F(Splash, MissingPartsAreReportedAndNothingBreaks) {
  LogCapture log;
  eng::GameObject* lone = scene.CreateObject("Lone Logo");
  lone->AddComponent<LarkspurSplash>();
  EXPECT_TRUE(log.Contains("LarkspurSplash on \"Lone Logo\": no canvas group above it"));
  EXPECT_TRUE(log.Contains("LarkspurSplash on \"Lone Logo\": no logo image"));
  // The first two messages come while the component is being added. The missing transfer is looked
  // up after the logo's whole time plus one second, so the splash has to get that far without its
  // parts.
  RunFor(static_cast<float>(kLogoDone + 1));
  EXPECT_TRUE(log.Contains("LarkspurSplash on \"Lone Logo\": no scene transfer in the scene"));
  EXPECT_NE(scene.Find("Lone Logo"), nullptr);
}

}  // namespace
