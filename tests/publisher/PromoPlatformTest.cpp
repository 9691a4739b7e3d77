/*
 * Checks the desktop video player and the desktop link opener. The video tests write small clip
 * descriptions to a temporary directory, let game time pass and read the player's state, its
 * history and the number of end reports. The link tests check which addresses are accepted, what
 * is logged when nothing may be launched, and how a launched process is collected. That last test
 * works with real child processes and the PATH variable, so no other child of the test process may
 * be alive while it runs.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UrlOpenerDesktop.h"
#include "engine/platform/VideoPlayerDesktop.h"
#include "engine/ui/Image.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

using testing_support::WriteFile;

class PromoVideo : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    eng::Resources::SetRoot(assets.path());
    WriteFile(assets / "Videos/Short.json", R"({"length": 0.5})");
    WriteFile(assets / "Videos/Broken.json", R"({"length": "long"})");
    // A length of the right type but of an unusable size: 1e300 is far beyond the largest float,
    // about 3.4e38.
    WriteFile(assets / "Videos/Endless.json", R"({"length": 1e300})");
    WriteFile(assets / "Videos/Drawn.json",
              R"({"length": 1, "frameRate": 4, "frames": ["Videos/Drawn/0", "Videos/Drawn/1",
                  "Videos/Drawn/2"]})");
    player = scene.CreateObject("Screen")->AddComponent<eng::VideoPlayerDesktop>();
    // The callback raises a counter in this fixture, so the fixture has to outlive the
    // subscription.
    finished = player->loopPointReached.Subscribe([this] { ++ends; });
  }
  void TearDown() override { eng::Resources::SetRoot(HOLE_SOURCE_ASSETS); }

  testing_support::TempDir assets;
  eng::VideoPlayerDesktop* player = nullptr;
  eng::Subscription finished;
  int ends = 0;
};

TEST_F(PromoVideo, AClipPlaysForItsLengthThenReportsItsEnd) {
  player->SetClip("Videos/Short");
  player->Play();
  Frames(1);
  // The single frame and 0.45 s stay just under the clip's 0.5 s; the 0.1 s that follow take it
  // past the end.
  RunFor(0.45f);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(ends, 0);
  RunFor(0.1f);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(player->history(), std::vector<std::string>{"Videos/Short"});
}

TEST_F(PromoVideo, ALoopingClipReportsEachPassAndKeepsPlaying) {
  player->isLooping = true;
  player->SetClip("Videos/Short");
  player->Play();
  // Passes end at 0.5, 1.0 and 1.5 s, which makes three reports, and at 1.6 s the fourth pass is
  // under way.
  RunFor(1.6f);
  EXPECT_EQ(ends, 3);
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(PromoVideo, AStreamPlaysUntilStopped) {
  player->SetUrl("https://cdn.example/promo.mp4");
  player->Play();
  RunFor(5);
  EXPECT_TRUE(player->isPlaying());
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
  // Stopping is not reaching the end, so it sends no end report.
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(player->history(), std::vector<std::string>{"https://cdn.example/promo.mp4"});
}

TEST_F(PromoVideo, AClipsPicturesTakeTurnsOnTheSurfaceAndComeRoundWithTheLoop) {
  auto* surface = scene.CreateObject("Surface")->AddComponent<eng::Image>();
  player->surface = surface;
  player->isLooping = true;
  player->SetClip("Videos/Drawn");
  player->Play();
  // Play puts up the first picture itself, before any frame has run.
  EXPECT_EQ(surface->sprite, "Videos/Drawn/0");
  // Four pictures a second out of three, over a one-second loop: 0 1 2 0, then 0 again.
  const std::pair<float, const char*> seen[] = {{0.3f, "Videos/Drawn/1"},
                                                {0.25f, "Videos/Drawn/2"},
                                                {0.25f, "Videos/Drawn/0"},
                                                {0.25f, "Videos/Drawn/0"},
                                                {0.25f, "Videos/Drawn/1"}};
  for (const auto& [after, frame] : seen) {
    // The waits add up to 0.3, 0.55, 0.8, 1.05 and 1.3 s. A picture lasts 0.25 s, so 0.8 s is in
    // the fourth slot, which wraps round to picture 0, and 1.05 s is in the first slot of the next
    // pass. The longer first wait keeps each check about 0.05 s clear of a picture change.
    RunFor(after);
    EXPECT_EQ(surface->sprite, frame) << "at " << scene.time().time << " s";
  }
  player->Stop();
  RunFor(1);
  EXPECT_EQ(surface->sprite, "Videos/Drawn/1") << "a stopped clip keeps its last picture";
}

TEST_F(PromoVideo, AClipWithBrokenPicturesIsRefusedNamingTheField) {
  const std::pair<const char*, const char*> broken[] = {
      {R"({"length": 1, "frames": ["a"]})", "\"frameRate\""},
      {R"({"length": 1, "frameRate": 0, "frames": ["a"]})", "\"frameRate\""},
      {R"({"length": 1, "frameRate": 5, "frames": "a"})", "\"frames\""},
      {R"({"length": 1, "frameRate": 5, "frames": ["a", 3]})", "\"frames\""},
  };
  for (const auto& [text, field] : broken) {
    WriteFile(assets / "Videos/Bad.json", text);
    try {
      // Called directly, because the player turns a broken clip into a log line and the exception
      // would not be seen.
      eng::VideoClip::LoadAsset(assets / "Videos/Bad.json", "Videos/Bad");
      ADD_FAILURE() << text << " was accepted";
    } catch (const eng::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
    }
  }
}

TEST_F(PromoVideo, AMissingOrBrokenClipIsReportedAndNothingPlays) {
  for (const char* clip : {"Videos/Absent", "Videos/Broken", "Videos/Endless", ""}) {
    SCOPED_TRACE(clip);
    LogCapture log;
    player->SetClip(clip);
    player->Play();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(log.Contains("video player on \"Screen\": nothing to play"));
  }
  // A refused Play leaves no entry in the history.
  EXPECT_TRUE(player->history().empty());
}

TEST(PromoLink, OnlyWebAddressesWithoutSpacesOrControlsAreHandedToTheOpener) {
  const std::pair<const char*, bool> cases[] = {
      {"https://play.google.com/store/apps/details?id=com.larkspur.a", true},
      {"HTTP://example.com/x", true},
      {"http://", false},
      {"file:///etc/passwd", false},
      {"--help", false},
      {"javascript:alert(1)", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--x", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(eng::UrlOpenerDesktop::IsOpenable(url), ok) << url;
}

TEST(PromoLink, AHeadlessOpenerOnlyLogsTheAddress) {
  LogCapture log;
  // With false an accepted address is logged but no process starts; a refused one gets a message
  // of its own.
  eng::UrlOpenerDesktop opener(false);
  opener.Open("https://example.com/store");
  opener.Open("file:///etc/passwd");
  EXPECT_EQ(log.Count("opening https://example.com/store (not launched in this run)"), 1u);
  EXPECT_EQ(log.Count("not opening \"file:///etc/passwd\""), 1u);
}

// The opener hands the address on and exits at once; the next frame collects it, so it
// does not linger as a zombie until another address is opened.
TEST(PromoLink, AnOpenerThatHasExitedIsCollectedByTheNextFrame) {
  testing_support::TempDir bin;
  WriteFile(bin / "xdg-open", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH");
  // The directory goes in front of the old PATH, so a search for xdg-open finds this script before
  // an installed one.
  setenv("PATH", (bin.path().string() + ":" + path).c_str(), 1);
  auto opener = std::make_shared<eng::UrlOpenerDesktop>(true);
  eng::Platform::Install<eng::UrlOpener>(opener);
  opener->Open("https://example.com/store");
  setenv("PATH", path.c_str(), 1);

  siginfo_t exited{};
  // WNOWAIT waits for the exit but leaves the child uncollected. Without it this call would
  // collect the child itself, and the check after Poll would pass whatever Poll did.
  ASSERT_EQ(waitid(P_ALL, 0, &exited, WEXITED | WNOWAIT), 0) << "the opener never started";
  eng::Platform::Poll();
  // A result of -1 with ECHILD means that no child is left. 0 would mean one still running, and a
  // positive number one that only this call collected.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the exited opener is still a zombie";
  EXPECT_EQ(errno, ECHILD);
  eng::Platform::Clear();
}

}  // namespace
