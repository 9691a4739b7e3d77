#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "engine/prefs/Prefs.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Gems only ever grow, and each completed stage saves them: the value to watch.
constexpr const char* kGemKey = "GEM";
// As many kills as fit in about this much of the runs' time, within these bounds: a slow
// build (sanitizers) gets fewer, longer runs.
constexpr auto kKillBudget = std::chrono::seconds(40);
constexpr int kMinKills = 6;
constexpr int kMaxKills = 20;

// The committed gem count, read the way a second process would: nothing while the file
// is absent or being written.
std::optional<int> CommittedGems(const fs::path& store) {
  sqlite3* db = nullptr;
  std::optional<int> gems;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'GEM'", -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      gems = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return gems;
}

pid_t StartGame(const fs::path& data, unsigned seed) {
  const std::string exe = std::string(HOLE_TEST_BIN_DIR) + "/hole";
  const std::vector<std::string> args = {
      exe,      "--headless",  "--autoplay",  "--seconds", "36000", "--seed", std::to_string(seed),
      "--data", data.string(), "--log-level", "off"};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The game is killed at random moments while it plays, finishes stages and saves, over
// and over on one data folder. After each kill the store opens clean, and no gem count it
// had committed is lost.
TEST(GameKillTest, KilledAtRandomMomentsTheStoreOpensAndKeepsEveryCompletedSave) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(fmt::format("seed {}", seed));
  std::mt19937 rng(seed);
  testing_support::TempDir data;
  const fs::path store = data / eng::Prefs::kFileName;
  // The first run plays until its first stage is saved; its time sets the range of the kill
  // moments, so slow builds (sanitizers) are killed around their saves just as fast ones are.
  const Clock::time_point firstStart = Clock::now();
  const pid_t first = StartGame(data.path(), rng());
  ASSERT_GT(first, 0);
  std::optional<int> firstGems;
  while (!(firstGems = CommittedGems(store)).value_or(0) &&
         Clock::now() - firstStart < std::chrono::seconds(120))
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  const auto toFirstSave =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - firstStart);
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  ASSERT_GT(firstGems.value_or(0), 0) << "no stage was saved within two minutes";

  int committed = eng::Prefs(data.path()).GetInt(kGemKey);
  const int kills = std::clamp(static_cast<int>(kKillBudget / toFirstSave), kMinKills, kMaxKills);
  for (int round = 0; round < kills; ++round) {
    const pid_t game = StartGame(data.path(), rng());
    ASSERT_GT(game, 0);
    // Every other run lives past the time its first stage took, so kills land around saves
    // as well as before them.
    const auto factor = round % 2 ? std::uniform_real_distribution<double>(0.9, 1.8)(rng)
                                  : std::uniform_real_distribution<double>(0.05, 0.9)(rng);
    const auto end = Clock::now() + toFirstSave * factor;
    int seen = committed;
    while (Clock::now() < end) {
      if (auto gems = CommittedGems(store)) seen = std::max(seen, *gems);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    kill(game, SIGKILL);
    int status = 0;
    waitpid(game, &status, 0);
    // Ten hours of game time never end before the kill; a game that stops on its own failed.
    ASSERT_TRUE(WIFSIGNALED(status))
        << "the game stopped by itself with status " << WEXITSTATUS(status);

    LogCapture log;
    {
      eng::Prefs prefs(data.path());
      ASSERT_TRUE(prefs.IsPersistent()) << "after kill " << round;
      const int gems = prefs.GetInt(kGemKey);
      ASSERT_GE(gems, seen) << "after kill " << round << " a completed save was lost";
      committed = gems;
    }
    EXPECT_EQ(log.Count("Preference"), 0u) << "after kill " << round;
    for (const auto& entry : fs::directory_iterator(data.path()))
      ASSERT_FALSE(entry.path().filename().string().starts_with("prefs.sqlite.corrupt"))
          << "after kill " << round;
  }
  EXPECT_GT(committed, 0);
}

}  // namespace
