#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "support/SceneFixture.h"

namespace {

using nlohmann::json;

// Seconds between the end of one full-screen ad and the next interstitial in these runs.
constexpr double kInterval = 8;

// The game run as a player meets the publisher's services: headless, with a short
// interstitial interval in the data folder's publisher settings.
class PublisherCampaignTest : public ::testing::Test {
 protected:
  PublisherCampaignTest() {
    testing_support::WriteFile(data / "publisher.json",
                               R"({"interstitialInterval": )" + std::to_string(kInterval) + "}");
  }
  json Run(const std::string& flags) {
    const auto r = testing_support::RunHole(
        "--headless --log-level warn --report json --data " + data.path().string() + " " + flags,
        scratch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.exitCode == 0 ? json::parse(r.out) : json::object();
  }
  // The stage that was on when game time t came, from the stages' READY times.
  static int StageAt(const json& report, double t) {
    int stage = 0;
    for (const json& s : report["stages"])
      if (s["states"][0]["t"].get<double>() <= t + 1e-9) stage = s["stage"];
    return stage;
  }
  testing_support::TempDir data;
  testing_support::TempDir scratch;
};

TEST_F(PublisherCampaignTest, InterstitialsFromTheThirdStageOnApartByTheIntervalAndOneReview) {
  const json report = Run("--autoplay --stages 6");
  ASSERT_EQ(report["stage"], 6) << report.dump();
  ASSERT_EQ(report["stages"].size(), 6u);
  const json& pub = report["publisher"];

  // Each interstitial came as the player left a stage: the third and the fifth (on the
  // way to stage 5 the review is asked for instead).
  std::vector<int> left;
  for (const json& ad : pub["interstitial"]) left.push_back(StageAt(report, ad["gameShown"]) - 1);
  EXPECT_EQ(left, (std::vector<int>{3, 5})) << pub.dump();
  const json& ads = pub["interstitial"];
  for (size_t i = 0; i < ads.size(); ++i) {
    SCOPED_TRACE(ads[i].dump());
    ASSERT_TRUE(ads[i].contains("closed"));
    EXPECT_GT(ads[i]["closed"].get<double>(), ads[i]["shown"].get<double>());
    // The game stood still and was silent under the ad.
    EXPECT_EQ(ads[i]["gameClosed"], ads[i]["gameShown"]);
    EXPECT_EQ(ads[i]["muted"], true);
    if (i > 0) {
      EXPECT_GT(ads[i]["shown"].get<double>() - ads[i - 1]["closed"].get<double>(), kInterval);
    }
  }

  ASSERT_EQ(pub["reviewPrompt"].size(), 1u) << pub.dump();
  const json& review = pub["reviewPrompt"][0];
  EXPECT_EQ(StageAt(report, review["gameShown"]), 5);
  EXPECT_TRUE(review.contains("closed"));
  EXPECT_EQ(review["gameClosed"], review["gameShown"]);
  EXPECT_TRUE(pub["rewarded"].empty());
  EXPECT_TRUE(pub["testPanel"].empty());
  EXPECT_FALSE(pub["crossPromotion"].empty()) << "the ready screens promote another game";

  // A restart that reaches stage 5 again does not ask again.
  const json again = Run("--autoplay --stage 4 --stages 2");
  ASSERT_EQ(again["stage"], 5) << again.dump();
  EXPECT_TRUE(again["publisher"]["reviewPrompt"].empty()) << again["publisher"].dump();
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
  std::array<int, 3> At(int x, int y) const {
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

Picture Load(const std::filesystem::path& file) {
  Picture p;
  int channels = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &p.width, &p.height, &channels, 4);
  if (!pixels) return p;
  p.rgba.assign(pixels, pixels + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  stbi_image_free(pixels);
  return p;
}

bool Near(std::array<int, 3> got, std::array<int, 3> want) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(got[c] - want[c]) > 12) return false;
  return true;
}

// Pictures on a 270x480 surface: a quarter of the overlay's 1080x1920.
constexpr const char* kSmall = "--render --window 270x480 ";

TEST_F(PublisherCampaignTest, AScreenshotAtTheAdsMomentShowsTheTestCard) {
  // Once the interval has passed, the tester opens the ad test panel with T and taps
  // its interstitial button, the first under its title.
  const auto input = scratch / "ad.input";
  testing_support::WriteFile(input,
                             "hole-input 1\nscreen 1080 1920\n560 key t\n570 down 540 1120\n"
                             "571 up 540 1120\n660 end\n");
  const auto shot = scratch / "ad.png";
  const json report = Run(std::string(kSmall) + "--replay " + input.string() +
                          " --screenshot " + shot.string());
  const json& ads = report["publisher"]["interstitial"];
  ASSERT_EQ(ads.size(), 1u) << report["publisher"].dump();
  EXPECT_FALSE(ads[0].contains("closed")) << "the card is still up at the last frame";
  const Picture p = Load(shot);
  ASSERT_EQ(p.width, 270);
  // The card's amber "TEST AD" band over the dark backdrop that hides the game.
  EXPECT_TRUE(Near(p.At(30, 100), {255, 194, 46})) << p.At(30, 100)[0];
  EXPECT_TRUE(Near(p.At(5, 5), {20, 23, 31}));
  EXPECT_TRUE(Near(p.At(5, 470), {20, 23, 31}));
}

TEST_F(PublisherCampaignTest, TheReadyScreensPromotionPlays) {
  // The promotion's square on a 270x480 surface, once the stage has faded in; its
  // pictures change eight times a second.
  const auto first = scratch / "a.png", second = scratch / "b.png";
  const json a = Run(std::string(kSmall) + "--frames 40 --screenshot " + first.string());
  Run(std::string(kSmall) + "--frames 48 --screenshot " + second.string());
  ASSERT_EQ(a["publisher"]["crossPromotion"].size(), 1u) << a["publisher"].dump();
  const Picture pa = Load(first), pb = Load(second);
  ASSERT_EQ(pa.width, 270);
  ASSERT_EQ(pb.width, 270);
  int differing = 0;
  for (int y = 65; y < 115; ++y)
    for (int x = 205; x < 258; ++x) differing += !Near(pa.At(x, y), pb.At(x, y));
  EXPECT_GT(differing, 50) << "the promotion shows the same picture twice";
}

}  // namespace
