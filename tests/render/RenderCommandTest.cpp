/*
 * Runs the built game as a separate process and judges it from outside, by its exit code, the JSON
 * report on its output, its error text and the screenshot it leaves. A scratch folder holds each
 * run's data, so runs cannot affect one another or the user's own data. The exit code is checked
 * before the report is parsed, because a failed run may print none.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;

using Outcome = testing_support::HoleRun;

// The real `hole` executable, headless, with its own data folder.
Outcome Hole(const std::string& flags, const testing_support::TempDir& scratch) {
  return testing_support::RunHole(
      "--headless --log-level warn --data " + (scratch / "data").string() + " " + flags, scratch);
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Zeroed first, so a file too short to fill it cannot yield leftover memory as a size. The 24
  // bytes cover the signature (8), chunk length (4), chunk type (4), width (4) and height (4).
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  // Joins four bytes with the highest first, as PNG stores them: 0, 0, 1, 64 gives 256 + 64 = 320.
  auto be = [&](int at) {
    return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
  };
  return {be(16), be(20)};
}

// The heaviest shipped stage played to its end, every frame drawn: the draw calls
// stay within budget the whole way, and the screenshot asked for is written.
TEST(RenderCommandTest, TheHeaviestStageStaysWithinFortyDrawCallsForTheWholeRun) {
  testing_support::TempDir scratch;
  const auto shot = scratch / "shots/at-two.png";
  const Outcome r = Hole(
      "--render --window 180x320 --stage 3 --autoplay --seconds 40 --report json "
      "--screenshot " +
          shot.string() + " --screenshot-at 2",
      scratch);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto report = nlohmann::json::parse(r.out);
  ASSERT_TRUE(report.contains("render")) << r.out;
  const auto& render = report["render"];
  EXPECT_LE(render["drawCalls"]["max"].get<int>(), 40);
  // Lower limits as well, since a run that drew almost nothing would pass the draw call budget.
  EXPECT_GT(render["drawCalls"]["median"].get<int>(), 5);
  EXPECT_GT(render["triangles"].get<long>(), 1000);
  EXPECT_GT(render["frameMs"]["median"].get<double>(), 0);
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_EQ(PngSize(shot), std::make_pair(180, 320));
}

TEST(RenderCommandTest, AHeadlessRunThatDrawsNothingReportsNoRenderFigures) {
  testing_support::TempDir scratch;
  const Outcome r = Hole("--frames 10 --report json", scratch);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(nlohmann::json::parse(r.out).contains("render"));
}

TEST(RenderCommandTest, ABrokenShaderStopsTheGameAtStartUpNamingIt) {
  testing_support::TempDir scratch;
  testing_support::TempDir assets;
  // The whole asset folder is copied so that one shader can be broken while the rest stays valid.
  // The copy has to come first, or it would meet the broken file already in place.
  fs::copy(fs::path(HOLE_TEST_SOURCE_DIR) / "assets", assets.path(), fs::copy_options::recursive);
  testing_support::WriteFile(assets / "Shaders/Toon/Leaf.glsl", "#define RIM\nvec3 oops = ;\n");
  const Outcome r =
      Hole("--render --frames 30 --report json --assets " + assets.path().string(), scratch);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("\"Toon/Leaf\""), std::string::npos) << r.err;
  // Empty output means that not even a report was printed, so the run ended before playing its 30
  // frames.
  EXPECT_TRUE(r.out.empty()) << "no frame was played: " << r.out;
}

}  // namespace
