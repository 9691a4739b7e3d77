/*
 * Exercises the analytics backend that writes to a file. The tests log events into a temporary
 * folder, then read analytics.jsonl back as parsed JSON and compare it line by line. The
 * dependency check is tested apart, since its answer arrives on another thread and has to be
 * waited for.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/platform/AnalyticsDesktop.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

using eng::AnalyticsDesktop;
using testing_support::TempDir;

// Each line is parsed as a document of its own, so a blank or cut-off line throws and fails the
// test. ordered_json keeps keys in file order, which the check on the first parameter needs.
std::vector<nlohmann::ordered_json> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<nlohmann::ordered_json> out;
  for (std::string line; std::getline(in, line);)
    out.push_back(nlohmann::ordered_json::parse(line));
  return out;
}

TEST(AnalyticsDesktop, DependencyCheckAnswersAvailableOnAWorkerThread) {
  TempDir dir;
  AnalyticsDesktop analytics(dir.path(), std::chrono::milliseconds(1));
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread::id handlerThread;
  eng::DependencyStatus status = eng::DependencyStatus::UnavailableOther;
  analytics.CheckAndFixDependenciesAsync([&](eng::DependencyStatus s) {
    std::lock_guard lock(m);
    handlerThread = std::this_thread::get_id();
    status = s;
    done = true;
    cv.notify_all();
  });
  std::unique_lock lock(m);
  // The predicate also covers a handler that finished before the wait began, whose notification
  // would otherwise be missed.
  cv.wait(lock, [&] { return done; });
  EXPECT_EQ(status, eng::DependencyStatus::Available);
  EXPECT_NE(handlerThread, std::this_thread::get_id());
}

TEST(AnalyticsDesktop, EachEventIsOneJsonLineWithItsParametersInOrder) {
  TempDir dir;
  {
    // The inner scope destroys the logger before the file is read, so the result does not depend
    // on when lines are flushed.
    AnalyticsDesktop analytics(dir.path());
    analytics.SetUserId("cuid-1");
    analytics.LogEvent(analytics.EventAppOpen());
    analytics.LogEvent("level_start", "level_name", "Stage 3");
    analytics.LogEvent("ad_impression", {{"ad_format", std::string("Banner")},
                                         {"currency", std::string("USD")},
                                         {"value", 0.0125}});
  }
  const auto lines = Lines(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "app_open");
  EXPECT_TRUE(lines[0]["parameters"].empty());
  EXPECT_EQ(lines[0]["userId"], "cuid-1");
  EXPECT_EQ(lines[1]["parameters"]["level_name"], "Stage 3");
  const auto& p = lines[2]["parameters"];
  EXPECT_EQ(p.begin().key(), "ad_format");
  EXPECT_TRUE(p["value"].is_number_float());
  EXPECT_DOUBLE_EQ(p["value"].get<double>(), 0.0125);
}

TEST(AnalyticsDesktop, LinesAreAppendedAcrossRuns) {
  TempDir dir;
  // Each temporary dies at the end of its statement, so the second one opens a file that already
  // holds a line, as a new run would.
  AnalyticsDesktop(dir.path()).LogEvent("first");
  AnalyticsDesktop(dir.path()).LogEvent("second");
  const auto lines = Lines(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["event"], "second");
}

TEST(AnalyticsDesktop, UnwritableFolderDropsEventsWithOneError) {
  TempDir dir;
  LogCapture log;
  AnalyticsDesktop analytics(dir / "missing-folder");
  analytics.LogEvent("a");
  analytics.LogEvent("b");
  EXPECT_EQ(log.Count("analytics.jsonl"), 1u);
}

}  // namespace
