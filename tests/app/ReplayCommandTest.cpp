/*
 * Runs the built executable through the shell and checks that input files drive it: a recorded run
 * must replay to the same report, a handwritten key file must play and quit, and a faulty file
 * must be refused. Hole starts the program, collects its exit code, report and error text, and
 * gives them back as a GameRun. The saved progress lasts for one call, while `scratch` lasts for
 * the whole test, so a recording made by one run is there for the next.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "support/SceneFixture.h"

namespace {

// exitCode is -1 when the command did not exit normally, and report stays null when nothing was
// printed.
struct GameRun {
  int exitCode;
  nlohmann::json report;
  std::string err;
};

class ReplayCommandTest : public ::testing::Test {
 protected:
  // One run of the real executable headless, each with fresh saved progress.
  GameRun Hole(const std::string& flags) {
    testing_support::TempDir data;
    // The next call overwrites both files, so their text is read into the result before returning.
    const auto out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    const std::string cmd = std::string(HOLE_TEST_BIN_DIR) +
                            "/hole --headless --log-level warn --data " + data.path().string() +
                            " " + flags + " >" + out.string() + " 2>" + err.string();
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
    // 512, so it has to be unpacked with the wait macros.
    const int status = std::system(cmd.c_str());
    GameRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, nullptr,
              testing_support::ReadFile(err)};
    const std::string text = testing_support::ReadFile(out);
    if (!text.empty()) r.report = nlohmann::json::parse(text);
    return r;
  }
  // What the player did and earned; the frame timings differ from run to run.
  static nlohmann::json Play(nlohmann::json report) {
    // Works on a copy, so the caller's report keeps its timings.
    report.erase("frameMs");
    return report;
  }
  testing_support::TempDir scratch;
};

TEST_F(ReplayCommandTest, ARecordedRunPlaysTheSameWithoutTheBuiltInPlayer) {
  const auto recording = scratch / "run.input";
  const GameRun recorded = Hole(
      "--autoplay --stage 2 --seed 5 --seconds 60 --report json --record " + recording.string());
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  // The built-in player's finger is in the file: it goes down to start the run
  // and drags to steer.
  const std::string text = testing_support::ReadFile(recording);
  EXPECT_NE(text.find(" down "), std::string::npos);
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 100);
  // 60 seconds at 60 frames each make 3600, the frame at which the recording closes.
  EXPECT_NE(text.find("3600 end"), std::string::npos);
  EXPECT_TRUE(recorded.report["state"] == "END" || recorded.report["state"] == "END_SCENE")
      << recorded.report.dump();
  EXPECT_GT(recorded.report["holePoint"].get<int>(), 0);

  // Neither --autoplay nor --seconds is given: the touches and the end must come from the file.
  // Stage and seed are repeated here as they were when recording.
  const GameRun first = Hole("--stage 2 --seed 5 --report json --replay " + recording.string());
  const GameRun second = Hole("--stage 2 --seed 5 --report json --replay " + recording.string());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(Play(first.report), Play(recorded.report));
  EXPECT_EQ(Play(second.report), Play(first.report));
}

TEST_F(ReplayCommandTest, KeysPlayARunAndEscapeEndsItCleanly) {
  const auto keys = scratch / "keys.input";
  // Space starts the stage, the right arrow is held for a second, Esc quits.
  testing_support::WriteFile(keys,
                             "hole-input 1\nscreen 1080 1920\n60 key space\n90 key right\n"
                             "150 keyup right\n600 key escape\n700 end\n");
  const GameRun r = Hole("--stage 1 --seed 2 --report json --replay " + keys.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Escape comes at frame 600 and the file ends at 700, so 600 frames show that the key ended the
  // run, not the end of the input.
  EXPECT_EQ(r.report["frames"], 600);
  EXPECT_EQ(r.report["state"], "PLAY");
}

TEST_F(ReplayCommandTest, ABrokenRecordingIsRefusedWithItsFileAndLine) {
  const auto bad = scratch / "bad.input";
  testing_support::WriteFile(bad, "hole-input 1\n10 down 5 5\n12 wiggle\n");
  const GameRun r = Hole("--frames 30 --replay " + bad.string());
  EXPECT_EQ(r.exitCode, 1);
  // The unknown word stands in the third line of the file, header included, hence the 3 between
  // colons.
  EXPECT_NE(r.err.find(bad.string() + ":3:"), std::string::npos) << r.err;
  // A file that is not there counts as a bad command line and gives 2, unlike one with bad
  // content, which gives 1.
  const GameRun missing = Hole("--frames 30 --replay " + (scratch / "none.input").string());
  EXPECT_EQ(missing.exitCode, 2) << missing.err;
}

}  // namespace
