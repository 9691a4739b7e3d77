/*
 * Launches the game several times over one data folder to check which stage the next start
 * resumes. A stage is saved by launching it, then templates are broken in a private copy of the
 * assets, and a launch without a stage shows what the game falls back on. The order of launches
 * and breakages within a test is therefore part of what it checks.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// This parses as JSON but cannot be built as a stage, because moveParent holds a number the
// component does not accept.
constexpr const char* kBrokenStage = R"({"name": "Broken", "children": [
  {"name": "Hole", "components": [{"type": "Hole", "moveParent": 5}]}]})";

struct Launch {
  int exitCode;
  nlohmann::json report;
  std::string err;
};

// The search moves on by one character after a hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Launches of the real executable over one data folder and a copy of the assets
// that a test may break.
class SavedStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(std::string(HOLE_TEST_SOURCE_DIR) + "/assets", assets.path(),
             fs::copy_options::recursive);
  }
  void Break(int stage) {
    testing_support::WriteFile(assets / ("Stages/" + std::to_string(stage) + ".json"),
                               kBrokenStage);
  }
  // The data folder stays the same for the whole test, which is how one launch learns the stage an
  // earlier one saved.
  Launch Hole(const std::string& more) {
    const std::string cmd = std::string(HOLE_TEST_BIN_DIR) + "/hole --headless --frames 20 " +
                            "--report json --log-level info --data " + data.path().string() +
                            " --assets " + assets.path().string() + " " + more + " >" +
                            (scratch / "out").string() + " 2>" + (scratch / "err").string();
    const int status = std::system(cmd.c_str());
    Launch l{WIFEXITED(status) ? WEXITSTATUS(status) : -1, nullptr,
             testing_support::ReadFile(scratch / "err")};
    const std::string out = testing_support::ReadFile(scratch / "out");
    // With exceptions turned off, output that is not JSON gives a discarded value, so the test can
    // go on to its own checks of the exit code and the log.
    if (!out.empty()) l.report = nlohmann::json::parse(out, nullptr, false);
    return l;
  }

  TempDir data, assets, scratch;
};

TEST_F(SavedStageTest, AStageAskedForThatCannotBeBuiltIsNeverResumed) {
  ASSERT_EQ(Hole("--stage 2").exitCode, 0);
  Break(3);
  const Launch broken = Hole("--stage 3");
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_NE(broken.err.find("stage 3"), std::string::npos) << broken.err;

  const Launch next = Hole("");
  ASSERT_EQ(next.exitCode, 0) << next.err;
  // Stage 2 was the last to start properly, and the failed request for stage 3 must not have
  // replaced it.
  EXPECT_EQ(next.report["stage"], 2);
  EXPECT_EQ(next.report["state"], "READY");
  EXPECT_EQ(next.err.find("cannot be built"), std::string::npos) << next.err;
}

TEST_F(SavedStageTest, ASavedStageThatNoLongerBuildsFallsBackToTheNearestGoodOneWithOneWarning) {
  ASSERT_EQ(Hole("--stage 4").exitCode, 0);
  Break(4);
  Break(3);
  const Launch fallen = Hole("");
  ASSERT_EQ(fallen.exitCode, 0) << fallen.err;
  // Stages 4 and 3 are both broken, so the search downwards ends at 2. Although two templates
  // failed, the player's log holds a single warning, which names the saved stage.
  EXPECT_EQ(fallen.report["stage"], 2);
  EXPECT_EQ(fallen.report["state"], "READY");
  EXPECT_EQ(Occurrences(fallen.err, "cannot be built"), 1u) << fallen.err;
  EXPECT_NE(fallen.err.find("stage 4"), std::string::npos) << fallen.err;
  EXPECT_EQ(Occurrences(fallen.err, "[error] stage"), 0u) << fallen.err;

  // The stage it fell back on is the saved one now: the next start is quiet.
  const Launch after = Hole("");
  ASSERT_EQ(after.exitCode, 0) << after.err;
  EXPECT_EQ(after.report["stage"], 2);
  EXPECT_EQ(after.err.find("cannot be built"), std::string::npos) << after.err;
}

TEST_F(SavedStageTest, WithNothingToFallBackOnTheFaultIsReportedAndTheRunEnds) {
  // A fresh data folder starts at stage 1, and there is no lower stage to try.
  Break(1);
  const Launch l = Hole("");
  EXPECT_EQ(l.exitCode, 1);
  EXPECT_NE(l.err.find("stage 1"), std::string::npos) << l.err;
}

}  // namespace
