/*
 * Builds a promotion screen from a fake video player, a fake link opener and a temporary asset
 * directory, so that a test decides what the video list holds. A test writes the list, calls
 * MakeButton and then reads what was played, logged or opened. The list has to be written first,
 * because the button loads and filters it and starts a clip while it is being added. Focus changes
 * and activation force further draws, and PickMedia is checked on its own with fixed numbers.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "publisher/CPButton.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeVideoPlayer.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

using Larkspur::CPButton;
using Larkspur::VideoAndUrl;
using testing_support::FakeVideoPlayer;
using testing_support::WriteFile;

// Joins the JSON text without escaping, so the arguments must hold no quotes or backslashes. An
// empty androidUrl still writes the key, with an empty string as its value.
std::string Entry(const std::string& name, const std::string& clip, float weight,
                  const std::string& androidUrl) {
  return R"({"name": ")" + name + R"(", "videoClip": ")" + clip + R"(", "weight": )" +
         std::to_string(weight) + R"(, "androidUrl": ")" + androidUrl + R"("})";
}

class PromoButton : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    eng::Resources::SetRoot(assets.path());
    WriteFile(assets / "Videos/A.json", R"({"length": 10})");
    WriteFile(assets / "Videos/B.json", R"({"length": 8})");
    eng::Platform::Install<eng::UrlOpener>(opener);
    // A fixed seed makes the scene's random numbers repeat from run to run, so the tests that
    // count draws give the same result each time.
    scene.random().Seed(7);
  }
  void TearDown() override {
    eng::Platform::Clear();
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  }
  void WriteList(const std::vector<std::string>& entries) {
    std::string list;
    // The separator depends on the text gathered so far, so the first entry gets none: entries a
    // and b become "a, b".
    for (const auto& e : entries) list += (list.empty() ? "" : ", ") + e;
    WriteFile(assets / "VideoList.json", R"({"list": [)" + list + "]}");
  }
  // The promotion screen: a video player and the CP button on one object, a tap target below.
  CPButton* MakeButton() {
    root = scene.CreateObject("Promo");
    tap = scene.CreateObject("Tap", &root->transform())->AddComponent<eng::Button>();
    player = root->AddComponent<FakeVideoPlayer>();
    // The button comes last, since it starts a clip before AddComponent returns and the player
    // must already be there.
    return root->AddComponent<CPButton>();
  }

  testing_support::TempDir assets;
  std::shared_ptr<testing_support::FakeUrlOpener> opener =
      std::make_shared<testing_support::FakeUrlOpener>();
  // The scene owns these objects. The pointers are null until MakeButton runs and dangle once the
  // promotion object is destroyed.
  eng::GameObject* root = nullptr;
  eng::Button* tap = nullptr;
  FakeVideoPlayer* player = nullptr;
};

TEST_F(PromoButton, PlaysAPromotionAtOnceAndATapOpensItsStorePage) {
  WriteList({Entry("Alpha", "Videos/A", 1, "https://store/alpha")});
  CPButton* button = MakeButton();
  EXPECT_TRUE(player->isPlaying());
  ASSERT_EQ(player->history().size(), 1u);
  EXPECT_EQ(player->history()[0], "Videos/A");
  tap->Click();
  EXPECT_EQ(opener->opened, std::vector<std::string>{"https://store/alpha"});
  EXPECT_EQ(button->mediaIndex(), 0);
}

TEST_F(PromoButton, UnusableEntriesAreRemovedByNameAndTheRestSortedHeaviestFirst) {
  // The two unusable entries weigh 9, so they would head the sorted list if the filter missed
  // them. Of the other two, weight 3 must come before weight 1 although it is written last.
  WriteList({Entry("Light", "Videos/B", 1, "https://store/light"),
             Entry("No Link", "Videos/A", 9, ""),
             Entry("No Video", "Videos/Missing", 9, "https://store/novideo"),
             Entry("Heavy", "Videos/A", 3, "https://store/heavy")});
  LogCapture log;
  CPButton* button = MakeButton();
  EXPECT_EQ(log.Count("Removing No Link because it does not contain store url or video"), 1u);
  EXPECT_EQ(log.Count("Removing No Video because it does not contain store url or video"), 1u);
  const auto& list = button->videoList()->list;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Heavy");
  EXPECT_EQ(list[1].name, "Light");
  // Loading again gives 2 and not the 4 entries on disk, so the filter changed the cached list
  // itself.
  EXPECT_EQ(eng::Resources::Load<Larkspur::CPVideoList>("VideoList")->count(), 2)
      << "the loaded list keeps its filtering for the rest of the run";
}

TEST_F(PromoButton, WithNothingToPromoteTheButtonRemovesItself) {
  WriteList({Entry("No Link", "Videos/A", 1, "")});
  LogCapture log;
  MakeButton();
  EXPECT_EQ(log.Count("No CP video and url found!"), 1u);
  EXPECT_TRUE(player->history().empty());
  // The tap has to come before the frame runs: after it the promotion object is gone, and the tap
  // target, its child, with it.
  tap->Click();
  Frames(1);
  EXPECT_EQ(scene.Find("Promo"), nullptr);
  EXPECT_TRUE(opener->opened.empty());
}

TEST_F(PromoButton, AMalformedListIsReportedByFileEntryAndMember) {
  // 1e300 fits a double but no float: it would be an infinite weight that takes every draw.
  for (const char* weight : {"\"heavy\"", "-1", "1e300"}) {
    SCOPED_TRACE(weight);
    WriteFile(assets / "VideoList.json",
              std::string(R"({"list": [{"name": "A", "weight": )") + weight + "}]}");
    // Without this the list of the previous pass would come from the cache and the new text would
    // not be read.
    eng::Resources::ClearCache();
    LogCapture log;
    MakeButton();
    EXPECT_TRUE(log.Contains("VideoList.json, entry 0, \"weight\": expected a number, 0 or more"));
    EXPECT_EQ(log.Count("No CP video and url found!"), 1u);
  }
}

TEST_F(PromoButton, WeightsThreeAndOneShowTheFirstAboutThreeTimesInFour) {
  WriteList({Entry("Three", "Videos/A", 3, "https://store/three"),
             Entry("One", "Videos/B", 1, "https://store/one")});
  CPButton* button = MakeButton();
  int first = 0;
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) {
    // Gaining focus draws again even when no loss of focus came before it.
    button->OnApplicationFocus(true);
    first += button->mediaIndex() == 0 ? 1 : 0;
  }
  // The expected share is 3 / (3 + 1) = 0.75. Over 4000 draws its standard deviation is about
  // 0.007, so a margin of 0.03 leaves room for more than four of them.
  EXPECT_NEAR(static_cast<double>(first) / draws, 0.75, 0.03);
}

TEST_F(PromoButton, ADrawLandsOnTheEntryWhoseWeightItFallsInto) {
  std::vector<VideoAndUrl> list(3);
  list[0].weight = 2;
  list[1].weight = 0;
  list[2].weight = 1;
  // The weights 2, 0 and 1 cover [0, 2), nothing and [2, 3). So 1.99 is still index 0, while 2.0
  // skips the weightless entry and gives index 2. A draw equal to the total, 3, falls past the end
  // and returns the fallback 7, which is no index of this list.
  const std::pair<float, int> cases[] = {{0.0f, 0}, {1.99f, 0}, {2.0f, 2}, {2.5f, 2}, {3.0f, 7}};
  for (const auto& [r, picked] : cases) EXPECT_EQ(CPButton::PickMedia(list, r, 7), picked) << r;
}

TEST_F(PromoButton, LeavingTheAppStopsTheVideoAndComingBackDrawsAgainWithTheLinkFollowing) {
  WriteList({Entry("Alpha", "Videos/A", 1, "https://store/alpha"),
             Entry("Beta", "Videos/B", 1, "https://store/beta")});
  CPButton* button = MakeButton();
  const int shown = button->mediaIndex();
  button->OnApplicationFocus(false);
  EXPECT_FALSE(player->isPlaying());

  // A draw may pick the same entry again. With equal weights the chance of 100 repeats is 1 in
  // 2^100, so the limit only prevents an endless loop.
  for (int i = 0; i < 100 && button->mediaIndex() == shown; ++i) button->OnApplicationFocus(true);
  ASSERT_NE(button->mediaIndex(), shown);
  EXPECT_TRUE(player->isPlaying());
  const VideoAndUrl& now = button->videoList()->Item(button->mediaIndex());
  EXPECT_EQ(player->clip(), now.videoClip->resourcePath);
  tap->Click();
  EXPECT_EQ(opener->opened.back(), now.androidUrl);
}

TEST_F(PromoButton, DisablingStopsTheVideoAndEnablingPlaysADrawnOne) {
  WriteList({Entry("Alpha", "Videos/A", 1, "https://store/alpha")});
  MakeButton();
  root->SetActive(false);
  EXPECT_FALSE(player->isPlaying());
  root->SetActive(true);
  EXPECT_TRUE(player->isPlaying());
  // One play came from MakeButton and one from enabling the object again.
  EXPECT_EQ(player->history().size(), 2u);
}

TEST_F(PromoButton, TheShippedListPromotesEveryEntry) {
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  LogCapture log;
  CPButton* button = MakeButton();
  EXPECT_FALSE(log.Contains("Removing"));
  ASSERT_GT(button->videoList()->count(), 0);
  for (const auto& v : button->videoList()->list) {
    EXPECT_GT(v.videoClip->length, 0) << v.name;
    // Each clip is drawn as pictures, every one of them shipped.
    EXPECT_GE(v.videoClip->frames.size(), 2u) << v.name;
    for (const std::string& frame : v.videoClip->frames)
      EXPECT_TRUE(
          std::filesystem::exists(std::filesystem::path(HOLE_SOURCE_ASSETS) / (frame + ".png")))
          << frame;
  }
}

}  // namespace
