/*
 * Runs the whole game headless on its shipped assets and taps the promotion button through the
 * input queue, so that input, button and link opener are checked together. SetUp starts a session,
 * installs a fake opener and runs some frames to reach the ready screen. The test then taps,
 * switches focus and compares the opened address with the promotion whose picture is on the video
 * surface.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/wiring/GameApp.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/input/InputQueue.h"
#include "engine/platform/AppPaths.h"
#include "engine/platform/Platform.h"
#include "engine/platform/VideoPlayer.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/GameManager.h"
#include "publisher/CPButton.h"
#include "support/FakeUrlOpener.h"
#include "support/SceneFixture.h"

namespace {

// The cross-promotion button on the shipped game's ready screen, tapped as a finger taps.
class PromoInGame : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
    eng::AppPaths::SetDataDir(data.path());
    eng::Prefs::OpenDefault(data.path());
    eng::Screen::ResetSize();
    AppOptions options;
    options.headless = true;
    options.seconds = 1e6;
    session = std::make_unique<GameSession>(options);
    ASSERT_TRUE(session->Start()) << session->error();
    // Installed after Start, so that nothing set up during the start can replace it.
    eng::Platform::Install<eng::UrlOpener>(opener);
    Frames(30);
    button = session->scene().FindObjectOfType<Larkspur::CPButton>();
    ASSERT_NE(button, nullptr) << "the ready screen has no cross-promotion button";
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped early, so the session may be null.
    if (session) session->Shutdown();
    session.reset();
    eng::Platform::Clear();
    eng::Prefs::CloseDefault();
  }
  void Frames(int n) {
    // A failed ASSERT returns from this function only; the caller carries on.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(session->Step()) << session->error();
  }
  void TapButton() {
    const auto c = button->gameObject().GetComponent<eng::RectTransform>()->GetWorldCorners();
    // Corners 0 and 2 lie opposite each other, so their average is the centre: (100, 200) and
    // (300, 260) give (200, 230).
    const eng::Vec2 centre{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    auto& input = session->scene().System<eng::InputQueue>();
    input.Push(eng::InputEvent::Pointer(eng::InputEvent::Type::PointerDown, centre));
    input.Push(eng::InputEvent::Pointer(eng::InputEvent::Type::PointerUp, centre));
    Frames(1);
  }
  // The promotion on show, as its video surface shows it.
  const Larkspur::VideoAndUrl& OnShow() {
    const Larkspur::VideoAndUrl& entry = button->videoList()->Item(button->mediaIndex());
    const std::string& picture = button->_vp->surface->sprite;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The added slash keeps a clip "Videos/A" from matching a picture of "Videos/AB".
    EXPECT_EQ(picture.rfind(entry.videoClip->resourcePath + "/", 0), 0u)
        << picture << " is no picture of " << entry.name;
    return entry;
  }

  testing_support::TempDir data;
  std::unique_ptr<GameSession> session;
  std::shared_ptr<testing_support::FakeUrlOpener> opener =
      std::make_shared<testing_support::FakeUrlOpener>();
  Larkspur::CPButton* button = nullptr;
};

TEST_F(PromoInGame, ATapOpensTheStorePageOfThePromotionOnShowAndFollowsANewPick) {
  TapButton();
  ASSERT_EQ(opener->opened.size(), 1u);
  EXPECT_EQ(opener->opened.back(), OnShow().androidUrl);
  EXPECT_EQ(GameStateName(GameManager::Instance->State()), std::string("READY"))
      << "the tap started the run beneath the button";

  // Leaving the game and coming back draws again, until another game is promoted.
  const int first = button->mediaIndex();
  // A draw may repeat the game on show, hence up to 50 round trips; the assertion after the loop
  // fails if none brought another.
  for (int i = 0; i < 50 && button->mediaIndex() == first; ++i) {
    session->scene().SendApplicationFocus(false);
    session->scene().SendApplicationFocus(true);
  }
  ASSERT_NE(button->mediaIndex(), first);
  Frames(2);
  TapButton();
  EXPECT_EQ(opener->opened.back(), OnShow().androidUrl);
  // This holds only while the two games drawn have different links in the shipped list.
  EXPECT_NE(opener->opened.back(), opener->opened.front());
}

}  // namespace
