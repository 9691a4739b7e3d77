#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder that is deleted with its contents. Declare it before any store opened in it:
// destructors run in reverse order, so the store closes and writes its file before the folder
// goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path file() const { return path_ / eng::Prefs::kFileName; }

 private:
  fs::path path_;
};

// A missing file reads as an empty string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes can be read back at
  // once.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<fs::path> AsideFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("prefs.sqlite.corrupt-"))
      found.push_back(entry.path());
  return found;
}

// sqlite3_open creates a missing file, which is how the cases with a foreign schema get theirs.
// ASSERT_EQ returns from this helper only, not from the test that called it.
void RunSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

constexpr int kStoredKeys = 300;

// The number ties a value to its key, so a mixed-up row is noticed. The 200 letters bring 300
// values to over 60,000 bytes.
std::string StoredValue(int i) {
  return fmt::format("v{}-", i) + std::string(200, 'x');
}

// A valid store large enough to span many pages, each key with its own value.
std::string ValidStoreBytes(const TempDir& dir) {
  {
    // Nothing calls Save: the destructor writes the values when this scope ends, so the file must
    // be read after it. The file is then removed to leave the folder free for a damaged copy.
    eng::Prefs prefs(dir.path());
    for (int i = 0; i < kStoredKeys; ++i) prefs.SetString(fmt::format("key{}", i), StoredValue(i));
  }
  std::string bytes = ReadAll(dir.file());
  fs::remove(dir.file());
  return bytes;
}

// A store as a player's first stages leave it: a few keys, every row on the table's one page.
std::string SmallStoreBytes(const TempDir& dir) {
  {
    eng::Prefs prefs(dir.path());
    for (int i = 0; i < 10; ++i) prefs.SetString(fmt::format("key{}", i), StoredValue(i));
  }
  std::string bytes = ReadAll(dir.file());
  fs::remove(dir.file());
  return bytes;
}

// How many of ValidStoreBytes' values the store holds; every one it holds must be right.
int CarriedValues(const eng::Prefs& prefs) {
  int carried = 0;
  for (int i = 0; i < kStoredKeys; ++i) {
    const std::string key = fmt::format("key{}", i);
    // A lost key is only left out of the count; a key that is present with a wrong value fails the
    // test.
    if (!prefs.HasKey(key)) continue;
    EXPECT_EQ(prefs.GetString(key), StoredValue(i)) << key;
    ++carried;
  }
  return carried;
}

// Works on its own copy of the bytes; the offset must lie within them.
std::string WithByte(std::string bytes, size_t offset, char value) {
  bytes[offset] = value;
  return bytes;
}

}  // namespace

TEST(PrefsTest, ValuesOfEachKindRoundTripThroughTheFile) {
  TempDir dir;
  // Pasted into SQL text, this key would end the quoted string; it has to come back as an ordinary
  // key.
  const std::string awkwardKey = "Robert'); DROP TABLE prefs;--";
  // The length is given because the text holds a zero byte, where a plain C string would end: a,
  // zero, b and two more bytes make 5.
  const std::string binaryText("a\0b\xC3\xA9", 5);
  {
    eng::Prefs prefs(dir.path());
    prefs.SetInt("min", std::numeric_limits<std::int32_t>::min());
    prefs.SetInt("max", std::numeric_limits<std::int32_t>::max());
    prefs.SetFloat("float", -0.1f);
    prefs.SetString("text", binaryText);
    prefs.SetString("empty", "");
    prefs.SetInt(awkwardKey, 7);
    prefs.SetInt("retyped", 1);
    // A key holds one value of one kind, so this replaces the integer, and GetInt below falls back
    // to -1.
    prefs.SetString("retyped", "now text");
    EXPECT_TRUE(prefs.Save());
  }
  eng::Prefs prefs(dir.path());
  EXPECT_EQ(prefs.GetInt("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(prefs.GetInt("max"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(prefs.GetFloat("float"), -0.1f);
  EXPECT_EQ(prefs.GetString("text"), binaryText);
  EXPECT_TRUE(prefs.HasKey("empty"));
  // A stored empty string counts as present, so the default is not used.
  EXPECT_EQ(prefs.GetString("empty", "default"), "");
  EXPECT_EQ(prefs.GetInt(awkwardKey), 7);
  EXPECT_EQ(prefs.GetString("retyped"), "now text");
  EXPECT_EQ(prefs.GetInt("retyped", -1), -1);
}

TEST(PrefsTest, MissingKeysAndOtherKindsReadAsTheDefault) {
  TempDir dir;
  eng::Prefs prefs(dir.path());
  prefs.SetInt("int", 3);
  prefs.SetFloat("float", 3.0f);
  prefs.SetString("text", "3");

  EXPECT_EQ(prefs.GetInt("missing", 11), 11);
  // Kinds are never converted: 3.0 and "3" could both pass for 3, yet the default comes back.
  EXPECT_EQ(prefs.GetInt("float", 11), 11);
  EXPECT_EQ(prefs.GetInt("text", 11), 11);
  EXPECT_EQ(prefs.GetFloat("int", 1.5f), 1.5f);
  EXPECT_EQ(prefs.GetFloat("text", 1.5f), 1.5f);
  EXPECT_EQ(prefs.GetString("int", "d"), "d");
  EXPECT_EQ(prefs.GetString("float", "d"), "d");
}

TEST(PrefsTest, DeletionsReachTheFileWithTheNextSave) {
  TempDir dir;
  {
    eng::Prefs prefs(dir.path());
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    prefs.SetInt("c", 3);
    ASSERT_TRUE(prefs.Save());
    // The row is already in the file from the first save, so the second save has to remove it
    // there.
    prefs.DeleteKey("b");
    EXPECT_FALSE(prefs.HasKey("b"));
    EXPECT_EQ(prefs.GetInt("b", -1), -1);
    ASSERT_TRUE(prefs.Save());
  }
  {
    eng::Prefs prefs(dir.path());
    EXPECT_TRUE(prefs.HasKey("a"));
    EXPECT_FALSE(prefs.HasKey("b"));
    // The wipe and the new value are both pending when the store closes. The wipe must be applied
    // first, or "after" would vanish with the old keys.
    prefs.DeleteAll();
    prefs.SetInt("after", 9);
    EXPECT_FALSE(prefs.HasKey("a"));
  }
  eng::Prefs prefs(dir.path());
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_FALSE(prefs.HasKey("c"));
  EXPECT_EQ(prefs.GetInt("after"), 9);
}

TEST(PrefsTest, ChangesReachTheFileOnlyWhenSaved) {
  TempDir dir;
  eng::Prefs writer(dir.path());
  writer.SetInt("GEM", 40);
  // A second store opened on the same folder sees the file, not the writer's pending changes.
  EXPECT_FALSE(eng::Prefs(dir.path()).HasKey("GEM"));

  ASSERT_TRUE(writer.Save());
  EXPECT_EQ(eng::Prefs(dir.path()).GetInt("GEM"), 40);

  writer.SetInt("GEM", 41);
  EXPECT_EQ(eng::Prefs(dir.path()).GetInt("GEM"), 40);
}

TEST(PrefsTest, DefaultStoreIsSavedWhenReplaced) {
  TempDir first;
  TempDir second;
  eng::Prefs::OpenDefault(first.path()).SetInt("STAGE", 4);
  EXPECT_EQ(&eng::Prefs::Default(), &eng::Prefs::Default());
  EXPECT_EQ(eng::Prefs::Default().File(), first.file());

  // No one has called Save on the first store; replacing it has to write STAGE.
  eng::Prefs::OpenDefault(second.path());
  EXPECT_FALSE(eng::Prefs::Default().HasKey("STAGE"));
  EXPECT_EQ(eng::Prefs(first.path()).GetInt("STAGE"), 4);
  // Closed here so that the global store does not outlive its temporary folder or reach into later
  // tests.
  eng::Prefs::CloseDefault();
}

// Every kind of file that cannot serve as the store: each is set aside and replaced by a
// store that takes writes and holds the values still readable from it.
struct DamagedStoreCase {
  const char* name;
  std::string (*make)(const TempDir& dir);
  int minCarried;
  int maxCarried;
  const char* reason;  // what the log says was wrong
};

class PrefsDamagedStoreTest : public testing::TestWithParam<DamagedStoreCase> {};

TEST_P(PrefsDamagedStoreTest, IsMovedAsideAndReplacedKeepingWhatStillReads) {
  TempDir dir;
  const std::string original = GetParam().make(dir);
  if (!original.empty()) WriteAll(dir.file(), original);
  const std::string damaged = ReadAll(dir.file());

  LogCapture log;
  {
    eng::Prefs prefs(dir.path());
    EXPECT_TRUE(prefs.IsPersistent());
    const int carried = CarriedValues(prefs);
    EXPECT_GE(carried, GetParam().minCarried);
    EXPECT_LE(carried, GetParam().maxCarried);
    EXPECT_EQ(prefs.GetInt("STAGE", 1), 1);
    prefs.SetInt("STAGE", 2);
    EXPECT_TRUE(prefs.Save());
  }

  const auto aside = AsideFiles(dir.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadAll(aside[0]), damaged);
  // What it is about to do, then what it did.
  EXPECT_EQ(log.CountAt(spdlog::level::warn, dir.file().string()), 2u);
  EXPECT_EQ(log.CountAt(spdlog::level::err, dir.file().string()), 0u);
  EXPECT_TRUE(log.Contains(aside[0].string()));
  EXPECT_TRUE(log.Contains(GetParam().reason)) << GetParam().reason;
  // The new store is a sound one: it opens clean and holds the save and what was carried.
  LogCapture reopenLog;
  eng::Prefs reopened(dir.path());
  EXPECT_EQ(reopened.GetInt("STAGE"), 2);
  EXPECT_GE(CarriedValues(reopened), GetParam().minCarried);
  EXPECT_EQ(reopenLog.Count("Preference"), 0u);
  EXPECT_EQ(AsideFiles(dir.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsDamagedStoreTest,
    testing::Values(
        DamagedStoreCase{"NotADatabase", [](const TempDir&) { return std::string(4096, 'g'); }, 0,
                         0, "file is not a database"},
        DamagedStoreCase{"TruncatedToHalf",
                         [](const TempDir& dir) {
                           const std::string bytes = ValidStoreBytes(dir);
                           return bytes.substr(0, bytes.size() / 2);
                         },
                         kStoredKeys / 4, kStoredKeys / 2 + 20, "database disk image is malformed"},
        DamagedStoreCase{"TruncatedInsideTheHeader",
                         [](const TempDir& dir) { return ValidStoreBytes(dir).substr(0, 60); }, 0,
                         0, "database disk image is malformed"},
        // The table's root, the key index and one leaf of rows: only that leaf's rows are lost.
        DamagedStoreCase{"PagesOverwritten",
                         [](const TempDir& dir) {
                           std::string bytes = ValidStoreBytes(dir);
                           std::fill(bytes.begin() + 4096, bytes.begin() + 16384, '\x5a');
                           return bytes;
                         },
                         kStoredKeys / 2, kStoredKeys - 1,
                         "integrity check: *** in database main ***"},
        // Two bytes of the header of the table's only page: its cells are whole.
        DamagedStoreCase{"TablePageHeaderFlipped",
                         [](const TempDir& dir) {
                           std::string bytes = SmallStoreBytes(dir);
                           bytes[4096] = static_cast<char>(~bytes[4096]);
                           bytes[4097] = static_cast<char>(~bytes[4097]);
                           return bytes;
                         },
                         10, 10, "Page 2: btreeInitPage() returns error code 11"},
        // SQLite's "unsupported file format": a schema format number it does not know.
        DamagedStoreCase{"UnsupportedSchemaFormat",
                         [](const TempDir& dir) { return WithByte(ValidStoreBytes(dir), 47, 9); },
                         kStoredKeys, kStoredKeys, "unsupported file format"},
        DamagedStoreCase{"MagicOverwritten",
                         [](const TempDir& dir) {
                           std::string bytes = ValidStoreBytes(dir);
                           std::fill(bytes.begin(), bytes.begin() + 16, 'q');
                           return bytes;
                         },
                         kStoredKeys, kStoredKeys, "file is not a database"},
        // Opens and reads, but a read version beyond SQLite's refuses every write.
        DamagedStoreCase{"ReadOnlyHeader",
                         [](const TempDir& dir) { return WithByte(ValidStoreBytes(dir), 18, 3); },
                         kStoredKeys, kStoredKeys,
                         "trying a write: attempt to write a readonly database"},
        DamagedStoreCase{"AnotherSchema",
                         [](const TempDir& dir) {
                           RunSql(dir.file(), "CREATE TABLE scores (who TEXT, points INTEGER)");
                           return std::string();
                         },
                         0, 0, "not a preference store: no such table: prefs"},
        DamagedStoreCase{"PrefsTableWithOtherColumns",
                         [](const TempDir& dir) {
                           RunSql(dir.file(), "CREATE TABLE prefs (name TEXT, number INTEGER)");
                           return std::string();
                         },
                         0, 0, "not a preference store: no such column: key"}),
    [](const testing::TestParamInfo<DamagedStoreCase>& c) { return c.param.name; });

// Damage that appears while the game runs shows first as a failed save: the store is
// replaced then and the save writes every value the game holds, the player's ids included.
TEST(PrefsTest, DamageFoundDuringASaveReplacesTheStoreWithEveryValue) {
  TempDir dir;
  LogCapture log;
  eng::Prefs prefs(dir.path());
  for (int i = 0; i < kStoredKeys; ++i) prefs.SetString(fmt::format("key{}", i), StoredValue(i));
  prefs.SetString("customUserId", "player-42");
  ASSERT_TRUE(prefs.Save());

  // Pages overwritten behind the open store, with the change counter moved so its cache is
  // dropped and the next save reads the damage.
  std::string bytes = ReadAll(dir.file());
  std::fill(bytes.begin() + 4096, bytes.end(), '\x5a');
  bytes[27] = static_cast<char>(bytes[27] + 1);
  {
    std::fstream out(dir.file(), std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  prefs.SetInt("STAGE", 4);
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(AsideFiles(dir.path()).size(), 1u);
  EXPECT_TRUE(log.Contains("set the damaged one aside as"));

  eng::Prefs reopened(dir.path());
  EXPECT_EQ(CarriedValues(reopened), kStoredKeys);
  EXPECT_EQ(reopened.GetString("customUserId"), "player-42");
  EXPECT_EQ(reopened.GetInt("STAGE"), 4);
}

// A start killed while it replaces a damaged store, here by the file size limit as soon as
// the new store grows, leaves the damaged store where it was: the next start salvages it
// again instead of finding an empty store in its place.
TEST(PrefsTest, AStartKilledWhileReplacingADamagedStoreSalvagesItAgainNextTime) {
  TempDir dir;
  // Two bytes of the key index (the third page) damaged: every row still reads.
  std::string bytes = ValidStoreBytes(dir);
  bytes[2 * 4096] = '\x07';
  bytes[2 * 4096 + 1] = '\x07';
  WriteAll(dir.file(), bytes);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit small{16 * 1024, 16 * 1024};
    const rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &small);
    setrlimit(RLIMIT_CORE, &none);
    { eng::Prefs prefs(dir.path()); }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
      << "the start was not stopped while writing, status " << status;
  EXPECT_TRUE(ReadAll(dir.file()) == bytes) << "the damaged store was not left in place";

  LogCapture log;
  eng::Prefs prefs(dir.path());
  EXPECT_TRUE(prefs.IsPersistent());
  EXPECT_EQ(CarriedValues(prefs), kStoredKeys);
  EXPECT_TRUE(log.Contains("reading what remains"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 2u) << fmt::format("{}", fmt::join(left, ", "));
  EXPECT_EQ(left[0], "prefs.sqlite");
  EXPECT_TRUE(left[1].starts_with("prefs.sqlite.corrupt-")) << left[1];
}

// A data folder the player cannot write to keeps the store as it is and says so. Tests run
// as root, who may write anywhere, so the store is opened by a child that gives that up.
TEST(PrefsTest, AReadOnlyDataFolderIsNamedAsTheReasonAndTheValuesStillRead) {
  TempDir dir;
  {
    eng::Prefs prefs(dir.path());
    prefs.SetInt("GEM", 12);
  }
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    LogCapture log;
    eng::Prefs prefs(dir.path());
    const bool said =
        log.Contains("(trying a write: the folder " + dir.path().string() + " is read-only)");
    _exit(!prefs.IsPersistent() && prefs.GetInt("GEM") == 12 && said ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not said or not kept, 2: could not become another user";
  EXPECT_TRUE(AsideFiles(dir.path()).empty());
}

TEST(PrefsTest, StoreThatCannotBeOpenedIsLeftAloneAndKeptInMemory) {
  TempDir dir;
  // A folder under the store's file name cannot be opened as a database, and it is not a damaged
  // store to be moved either.
  fs::create_directory(dir.file());
  LogCapture log;
  eng::Prefs prefs(dir.path());

  EXPECT_FALSE(prefs.IsPersistent());
  EXPECT_TRUE(AsideFiles(dir.path()).empty());
  EXPECT_TRUE(fs::is_directory(dir.file()));
  EXPECT_EQ(log.CountAt(spdlog::level::err, dir.file().string()), 1u);
  prefs.SetInt("GEM", 5);
  EXPECT_EQ(prefs.GetInt("GEM"), 5);
  // Values still work in memory, but Save must admit that nothing reached the disk.
  EXPECT_FALSE(prefs.Save());
}

namespace {

// What a writer has stored after its save number n: every save sets the counter, a long
// text and one of 40 rotating keys, so a torn transaction shows as a mismatch.
constexpr int kRotatingKeys = 40;

// Number, length and letter all depend on n, so text from two saves cannot be confused. For n = 27
// it is "00000027" followed by 3027 times 'b'.
std::string TextFor(int n) {
  return fmt::format("{:08}", n) + std::string(3000 + n % 997, 'a' + n % 26);
}

void ExpectStateOfSave(const eng::Prefs& prefs, int n) {
  EXPECT_EQ(prefs.GetInt("counter"), n);
  EXPECT_EQ(prefs.GetString("text"), TextFor(n));
  EXPECT_EQ(prefs.GetFloat("half"), static_cast<float>(n) * 0.5f);
  for (int k = 0; k < kRotatingKeys; ++k) {
    // The latest save up to n that wrote key k. For n = 45 and k = 3 the distance is 42 % 40 = 2,
    // giving 43. For n = 5 and k = 7 the remainder is -2; adding 40 makes it 38, giving -33, so
    // the key was never written.
    const int last = n - ((n - k) % kRotatingKeys + kRotatingKeys) % kRotatingKeys;
    const std::string key = fmt::format("k{}", k);
    if (last >= 1)
      EXPECT_EQ(prefs.GetInt(key, -1), last) << key;
    else
      EXPECT_FALSE(prefs.HasKey(key)) << key;
  }
}

// Runs in the forked child until it is killed. _exit ends it on failure without running the exit
// handlers copied from the test process.
[[noreturn]] void RunWriter(const fs::path& dir, int reportFd) {
  eng::Prefs prefs(dir);
  for (std::int32_t n = 1;; ++n) {
    prefs.SetInt("counter", n);
    prefs.SetString("text", TextFor(n));
    prefs.SetFloat("half", static_cast<float>(n) * 0.5f);
    prefs.SetInt(fmt::format("k{}", n % kRotatingKeys), n);
    if (!prefs.Save()) _exit(3);
    // Sent after Save has succeeded, so a number in the pipe stands for a completed save. Four
    // bytes are below the size a pipe writes in one piece, so a report is never cut.
    if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
  }
}

// Reads save numbers from the writer until `until` arrives or it stops; the last one read.
int ReadReports(int fd, int until, int last) {
  std::int32_t n;
  while (last < until) {
    pollfd p{fd, POLLIN, 0};
    // Waits up to ten seconds for a report, so a stuck writer cannot hang the test.
    if (poll(&p, 1, 10000) <= 0) break;
    // Once the writer is gone and the pipe is empty, read returns 0 and the loop ends.
    if (read(fd, &n, sizeof n) != sizeof n) break;
    last = n;
  }
  return last;
}

}  // namespace

TEST(PrefsTest, WriterKilledMidSaveLeavesEveryCompletedSave) {
  // The seed changes from run to run and is shown on failure, so the same delays can be tried
  // again.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(fmt::format("seed {}", seed));
  std::mt19937 rng(seed);
  for (int round = 0; round < 5; ++round) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      RunWriter(dir.path(), fds[1]);
    }
    // The parent's copy of the write end must be closed, or the pipe would never report its end
    // after the child dies.
    close(fds[1]);

    int lastReported = ReadReports(fds[0], std::uniform_int_distribution<int>(5, 60)(rng), 0);
    // After 5 to 60 saves, a further wait of up to 3 milliseconds lets the kill land anywhere
    // within a save.
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // An exit by its own code, such as 3 for a failed save, would mean the writer was not
    // interrupted at all.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself with status " << status;
    // Reports sent before the kill remain in the pipe after the child is gone. Draining them gives
    // the true last number, on which the bounds below depend.
    lastReported = ReadReports(fds[0], std::numeric_limits<int>::max(), lastReported);
    close(fds[0]);
    ASSERT_GT(lastReported, 0);

    LogCapture log;
    eng::Prefs prefs(dir.path());
    ASSERT_TRUE(prefs.IsPersistent());
    // An interrupted save is ordinary recovery, not damage, so nothing may be set aside or logged.
    EXPECT_TRUE(AsideFiles(dir.path()).empty());
    EXPECT_EQ(log.Count("Preference"), 0u);
    // The writer may have finished one more save than it managed to report.
    const int stored = prefs.GetInt("counter");
    ASSERT_GE(stored, lastReported);
    ASSERT_LE(stored, lastReported + 1);
    ExpectStateOfSave(prefs, stored);
  }
}
