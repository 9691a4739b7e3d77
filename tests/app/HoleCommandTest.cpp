/*
 * Runs the game headless through RunHole and judges it from outside: by its exit code, the JSON
 * report in `out` and the log text in `err`. A test puts its own options after the common ones
 * from Flags and looks at the exit code before it parses the report. Progress is kept in the
 * `data` folder, so a second run on the same folder goes on from what the first one saved; a test
 * that needs another fresh start brings its own TempDir. Tests that damage assets do it in a copy
 * of the asset tree.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "support/SceneFixture.h"

namespace {

using RunResult = testing_support::HoleRun;
using testing_support::RunHole;

// GoogleTest builds a new fixture for each test, so both folders belong to one test but are shared
// by the runs inside it.
class HoleCommandTest : public ::testing::Test {
 protected:
  testing_support::TempDir data;
  testing_support::TempDir scratch;
  // `more` comes last and goes in as typed, so it can hold several options. A test that needs
  // another log level or data folder writes out its whole command line instead.
  std::string Flags(const std::string& more) {
    return "--headless --log-level info --data " + data.path().string() + " " + more;
  }
};

TEST_F(HoleCommandTest, FreshDataReachesReadyAndLogsTheFirstRunLineOnlyOnce) {
  RunResult first = RunHole(Flags("--frames 30 --report json"), scratch);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto report = nlohmann::json::parse(first.out);
  EXPECT_EQ(report["state"], "READY");
  EXPECT_EQ(report["stage"], 1);
  EXPECT_EQ(report["frames"], 30);
  EXPECT_NE(first.err.find("Clear 0 Point"), std::string::npos);
  // Flags and data folder are the same as before, so it is what the first run left in the folder
  // that has to keep the line from coming again.
  RunResult second = RunHole(Flags("--frames 30 --report json"), scratch);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.err.find("Clear 0 Point"), std::string::npos);
}

TEST_F(HoleCommandTest, UnreadablePreferencesAreMovedAsideAndTheGameStartsFresh) {
  testing_support::WriteFile(data / "prefs.sqlite", "this is not a preference store at all");
  RunResult r = RunHole(Flags("--frames 30 --report json"), scratch);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["state"], "READY");
  EXPECT_NE(r.err.find("prefs.sqlite"), std::string::npos) << r.err;
  int movedAside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
    // rfind with start position 0 can match only at the very beginning, which makes this a
    // starts-with test. What follows the dash is left open.
    if (entry.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) != 0) continue;
    ++movedAside;
    // The old bytes must survive under the new name, not just a file of that name.
    EXPECT_EQ(testing_support::ReadFile(entry.path()), "this is not a preference store at all");
  }
  EXPECT_EQ(movedAside, 1);
}

TEST_F(HoleCommandTest, BadCommandLinesPrintTheUsageAndExitTwo) {
  struct Case {
    const char* args;
    const char* says;
  };
  // A few frames each, so a number taken by mistake ends the run instead of hanging it.
  for (const Case& c : std::initializer_list<Case>{
           {"--bogus", "--bogus"},
           {"--frames -3", "--frames"},
           {"--fps abc", "expected a number from 1 to 1000, got abc"},
           {"--fps nan", "expected a number from 1 to 1000, got nan"},
           {"--fps inf", "got inf"},
           {"--seconds nan", "--seconds: expected a number above 0, got nan"},
           {"--seconds -inf", "got -inf"},
           {"--screenshot-at nan", "--screenshot-at: expected a number of at least 0, got nan"},
           {"--report xml", "--report"},
           {"--stage 0", "--stage: expected a whole number from 1 to 2147483647, got 0"},
           {"--stage 2147483648", "got 2147483648"},
       }) {
    RunResult r = RunHole(Flags(std::string(c.args) + " --frames 3"), scratch);
    // 2 stands for a command line that cannot be used; assets that cannot be loaded end with 1 in
    // the tests below. EXPECT lets the remaining rows run after a failed one, and the arguments in
    // the message tell which row it was.
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.err.find("Usage"), std::string::npos) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
}

// Stage numbers grow with every clear and are kept in 32 bits: the last one is played again
// instead of wrapping round to a number no stage has.
TEST_F(HoleCommandTest, TheLastStageNumberIsFollowedByItselfInsteadOfOverflowing) {
  // 2147483647 is 2^31 - 1, the largest signed 32-bit number and the upper limit --stage accepts.
  // The stage after it would be 2147483648, which no longer fits.
  RunResult r = RunHole(Flags("--stage 2147483647 --autoplay --stages 2 --report json"), scratch);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto report = nlohmann::json::parse(r.out);
  // Stops here when an entry is missing, because indexing a const json array past its end is
  // undefined.
  ASSERT_EQ(report["stages"].size(), 2u) << report.dump();
  EXPECT_EQ(report["stages"][0]["stage"], 2147483647);
  EXPECT_EQ(report["stages"][1]["stage"], 2147483647);
}

TEST_F(HoleCommandTest, BrokenStageTemplateNamesFileObjectComponentAndFieldAndExitsOne) {
  testing_support::TempDir assets;
  std::filesystem::copy(std::string(HOLE_TEST_SOURCE_DIR) + "/assets", assets.path(),
                        std::filesystem::copy_options::recursive);
  // moveParent gets a plain number, which has to be refused. The file replaces stage 2 in the
  // copy, so the path expected in the message, Stage 2/Hole, is made of the two names written
  // here.
  testing_support::WriteFile(assets / "Stages/2.json", R"({"name": "Stage 2", "children": [
    {"name": "Hole", "components": [{"type": "Hole", "moveParent": 5}]}]})");
  RunResult r = RunHole(Flags("--frames 5 --stage 2 --assets " + assets.path().string()), scratch);
  EXPECT_EQ(r.exitCode, 1);
  for (const char* part : {"Stages/2.json", "Stage 2/Hole", "Hole", "moveParent"})
    EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
  // Now the file is gone instead of broken. The message must still name the stage's path, though
  // its extension is not asked for.
  std::filesystem::remove(assets / "Stages/49.json");
  RunResult missing =
      RunHole(Flags("--frames 5 --stage 49 --assets " + assets.path().string()), scratch);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("Stages/49"), std::string::npos) << missing.err;
}

TEST_F(HoleCommandTest, TheBuiltInPlayerRepeatsARunExactlyForTheSameSeed) {
  // Takes the data folder as an argument because the two runs must not share one. The check inside
  // is an EXPECT, since ASSERT returns without a value and cannot stand in a lambda that returns
  // the report.
  auto play = [&](const std::string& dir) {
    RunResult r = RunHole("--headless --log-level error --data " + dir +
                              " --stage 2 --autoplay --seconds 15 --seed 7 --report json",
                          scratch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto report = nlohmann::json::parse(r.out);
    report.erase("frameMs");  // wall time, the only figure allowed to differ
    return report;
  };
  testing_support::TempDir other;
  const auto first = play(data.path().string());
  EXPECT_EQ(first, play(other.path().string()));
  // Two runs that did nothing would be equal as well, so the run must also have got into play and
  // scored.
  EXPECT_EQ(first["state"], "PLAY");
  EXPECT_GT(first["holePoint"].get<int>(), 0);
}

// The gems of a clear reach the counter a moment before they are saved; a run
// stopped in between reports the saved total everywhere, what a restart finds.
TEST_F(HoleCommandTest, ARunStoppedBeforeItsGemsAreSavedReportsTheSavedTotal) {
  // Ends in the bare option name so that the number of seconds can be appended: 150 for the full
  // run, the computed moment for the short one.
  const std::string play = "--stage 1 --autoplay --seed 4 --report json --seconds ";
  // The full run saves its gems here, which leaves `data` untouched for the short run.
  testing_support::TempDir whole;
  RunResult cleared = RunHole(
      "--headless --log-level error --data " + whole.path().string() + " " + play + "150", scratch);
  ASSERT_EQ(cleared.exitCode, 0) << cleared.err;
  const auto clear = nlohmann::json::parse(cleared.out);
  ASSERT_EQ(clear["result"], "clear");
  ASSERT_GT(clear["gemsCredited"].get<int>(), 0);
  // Ends up as the time of the last END_SCENE entry. The short run has the same stage and seed, so
  // its ending is expected at the same moment.
  double endScene = 0;
  for (const auto& s : clear["states"])
    if (s["state"] == "END_SCENE") endScene = s["t"].get<double>();

  // The last gem lands 1.1 s into the ending at the latest; they are saved at 1.3 s.
  RunResult cut = RunHole(Flags(play + std::to_string(endScene + 1.2)), scratch);
  ASSERT_EQ(cut.exitCode, 0) << cut.err;
  const auto report = nlohmann::json::parse(cut.out);
  EXPECT_EQ(report["gems"], report["gemsAfter"]);
  EXPECT_EQ(report["gems"].get<int>(),
            report["gemsBefore"].get<int>() + report["gemsCredited"].get<int>());
  // Flags names the same data folder again, so a single frame is enough to read back the total
  // that was really saved.
  RunResult restart = RunHole(Flags("--frames 1 --report json"), scratch);
  ASSERT_EQ(restart.exitCode, 0) << restart.err;
  EXPECT_EQ(nlohmann::json::parse(restart.out)["gems"], report["gems"]);
}

// Sets `field` of the first component of `type` found in the tree; returns its object's name.
std::string SetFirst(nlohmann::json& obj, const std::string& type, const std::string& field,
                     const nlohmann::json& value) {
  // An object's own components are searched before its children, so the search runs depth first
  // and an outer object wins over those inside it.
  if (obj.contains("components")) {
    for (auto& c : obj["components"]) {
      if (c.value("type", "") == type) {
        c[field] = value;
        return obj.value("name", "");
      }
    }
  }
  if (obj.contains("children"))
    for (auto& child : obj["children"])
      if (auto name = SetFirst(child, type, field, value); !name.empty()) return name;
  // An empty name means nothing was found, which is how the loop above knows to go on with the
  // next child.
  return "";
}

TEST_F(HoleCommandTest, ShippedStageWithAnOutOfRangeValueIsRefusedWithPathAndField) {
  testing_support::TempDir assets;
  std::filesystem::copy(std::string(HOLE_TEST_SOURCE_DIR) + "/assets", assets.path(),
                        std::filesystem::copy_options::recursive);
  auto stage = nlohmann::json::parse(testing_support::ReadFile(assets / "Stages/3.json"));
  const std::string obstacle = SetFirst(stage, "Obstacle", "unitLevel", 5);
  // Without an Obstacle in the stage nothing would have been changed, and the run below would
  // prove nothing.
  ASSERT_FALSE(obstacle.empty());
  testing_support::WriteFile(assets / "Stages/3.json", stage.dump(2));
  RunResult r = RunHole(Flags("--frames 5 --stage 3 --assets " + assets.path().string()), scratch);
  EXPECT_EQ(r.exitCode, 1);
  for (const std::string& part : {std::string("stage 3"), obstacle, std::string("unitLevel")})
    EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
}

// The window, sound and font libraries are loaded only when a window, a sound device or
// a drawn text needs them, so a headless run starts without them, and a drawn one
// without its font library names what is missing and draws on.
TEST_F(HoleCommandTest, AHeadlessRunStartsWithoutTheWindowSoundAndFontLibraries) {
  // Declared outside the block so that the results outlive `broken`, whose life ends before the
  // checks begin.
  RunResult plain{}, drawn{};
  {
    testing_support::BrokenLibraries broken(
        {"libSDL2-2.0.so.0", "libSDL2_mixer-2.0.so.0", "libSDL2_ttf-2.0.so.0"});
    plain = RunHole(Flags("--frames 1 --report json"), scratch);
    drawn = RunHole(Flags("--render --frames 1 --report json"), scratch);
  }
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(nlohmann::json::parse(plain.out)["frames"], 1);
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
  EXPECT_GT(nlohmann::json::parse(drawn.out)["render"]["drawCalls"]["max"].get<int>(), 0);
  EXPECT_NE(drawn.err.find("the font library cannot be loaded ("), std::string::npos) << drawn.err;
  EXPECT_NE(drawn.err.find("libSDL2-2.0.so.0"), std::string::npos) << drawn.err;
}

}  // namespace
