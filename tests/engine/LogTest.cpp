/*
 * Checks how the engine's log setup changes spdlog's process-wide default logger: which levels
 * pass, which names are refused, and what a log file does as it grows or cannot be made. The cases
 * call Init before they create a LogCapture, so that the capture works with the logger then in
 * place. Because that logger is global, the fixture saves it before a test body runs and restores
 * it afterwards.
 */
#include "engine/log/Log.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

// Puts back the logger the other tests write through.
class LogTest : public testing::Test {
 protected:
  ~LogTest() override { spdlog::set_default_logger(previous_); }

 private:
  // Taken while the fixture is built, before the test can call Init; the shared pointer keeps the
  // old logger alive meanwhile.
  std::shared_ptr<spdlog::logger> previous_ = spdlog::default_logger();
};

}  // namespace

TEST_F(LogTest, LevelNameSetsWhatTheDefaultLoggerLetsThrough) {
  ASSERT_TRUE(eng::log::Init("warn"));
  LogCapture log;
  spdlog::info("quiet line");
  spdlog::warn("loud line");
  spdlog::error("louder line");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"loud line", "louder line"}));

  ASSERT_TRUE(eng::log::Init("off"));
  LogCapture silent;
  spdlog::error("nothing");
  EXPECT_TRUE(silent.Lines().empty());
}

TEST_F(LogTest, UnknownLevelNameIsRefusedAndChangesNothing) {
  const auto before = spdlog::default_logger();
  // Names must match exactly: upper case, the longer "warning" and a trailing space are all
  // refused.
  for (const char* name : {"", "verbose", "WARN", "warning", "info "}) {
    EXPECT_FALSE(eng::log::Init(name)) << '"' << name << '"';
    EXPECT_EQ(spdlog::default_logger(), before);
  }
  for (const char* name : {"trace", "debug", "info", "warn", "error", "off"})
    EXPECT_TRUE(eng::log::ParseLevel(name).has_value()) << name;
}

TEST_F(LogTest, AGivenFileKeepsTheLogAndRollsOverAsItGrows) {
  testing_support::TempDir dir;
  const std::filesystem::path file = dir / "game.log";
  ASSERT_TRUE(eng::log::Init("info", "tester", file));
  EXPECT_EQ(spdlog::default_logger()->name(), "tester");
  spdlog::info("first line");
  const std::string filler(200, 'f');
  // The message text alone adds up to twice the file limit, so at least one rollover happens
  // whatever prefix the lines carry.
  for (size_t written = 0; written < 2 * eng::log::kLogFileBytes; written += filler.size())
    spdlog::info(filler);
  spdlog::warn("last line");
  // Buffered lines have to be on disk before the file is read back.
  spdlog::default_logger()->flush();
  EXPECT_NE(testing_support::ReadFile(file).find("last line"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "game.1.log"));
  EXPECT_FALSE(std::filesystem::exists(
      dir / ("game." + std::to_string(eng::log::kLogFilesKept + 1) + ".log")));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_LE(std::filesystem::file_size(entry.path()), eng::log::kLogFileBytes + 512)
        << entry.path();
}

TEST_F(LogTest, AFileThatCannotBeWrittenLeavesTheLogOnStderr) {
  testing_support::TempDir dir;
  // A plain file where the log's folder should be.
  testing_support::WriteFile(dir / "plain", "");
  // Init still reports success here; the lost file shows only in the single sink.
  ASSERT_TRUE(eng::log::Init("info", "tester", dir / "plain" / "x.log"));
  EXPECT_EQ(spdlog::default_logger()->sinks().size(), 1u);
  LogCapture log;
  spdlog::info("still logged");
  EXPECT_TRUE(log.Contains("still logged"));
}

TEST(LogCaptureTest, CountsMatchingLinesUntilDestroyed) {
  const size_t sinksBefore = spdlog::default_logger()->sinks().size();
  {
    LogCapture log;
    spdlog::warn("[TIDEMARK] ERROR: 0");
    spdlog::warn("[TIDEMARK] ERROR: 500");
    spdlog::info("[TIDEMARK] SUCCESSFUL: 200");
    EXPECT_EQ(log.Count("[TIDEMARK] ERROR"), 2u);
    // The two warnings contain the text too, but the level filter leaves one line.
    EXPECT_EQ(log.CountAt(spdlog::level::info, "[TIDEMARK]"), 1u);
    EXPECT_FALSE(log.Contains("INIT"));
  }
  EXPECT_EQ(spdlog::default_logger()->sinks().size(), sinksBefore);
}
