#include "engine/prefs/PrefsStore.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <system_error>

#include <fmt/chrono.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/prefs/PrefsColumns.h"
#include "engine/prefs/PrefsSalvage.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// Another process (a second copy of the game, a test) may hold the write lock briefly.
constexpr int kBusyTimeoutMs = 2000;

// A rollback journal with full syncs: the store is one file whenever no save is running,
// a killed process leaves a hot journal that the next open rolls back, and a save has
// reached the disk when it returns, so a power cut cannot undo a completed save.
// Secure delete zeroes what a save removes, so a damaged store's salvage never brings back a
// value that was replaced.
constexpr const char* kConfigureSql =
    "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA secure_delete=ON;";
constexpr const char* kCreateSql =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";
constexpr const char* kSelectSql = "SELECT key, value FROM prefs";
constexpr const char* kUpsertSql = "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";

// The companions SQLite keeps beside a database; they belong to it and move with it.
constexpr std::array<const char*, 3> kSideSuffixes{"-journal", "-wal", "-shm"};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {}
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Prepared() const { return rc_ == SQLITE_OK; }
  int PrepareCode() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path out = file;
  out += suffix;
  return out;
}

// prefs.sqlite -> prefs.sqlite.corrupt-20261223T013000 (UTC), with -2, -3... if taken.
fs::path AsideName(const fs::path& file) {
  const std::string stamp = fmt::format("{:%Y%m%dT%H%M%S}", fmt::gmtime(std::time(nullptr)));
  const fs::path base = WithSuffix(file, ".corrupt-" + stamp);
  fs::path aside = base;
  for (int n = 2; fs::exists(aside); ++n) aside = WithSuffix(base, fmt::format("-{}", n));
  return aside;
}

void RemoveWithCompanions(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  for (const char* suffix : kSideSuffixes) fs::remove(WithSuffix(file, suffix), ec);
}

}  // namespace

PrefsStore::PrefsStore(fs::path file) : file_(std::move(file)) {
  OpenResult result = TryOpen();
  if (result == OpenResult::kDamaged)
    result = Replace() ? OpenResult::kOk : OpenResult::kUnavailable;
  if (result != OpenResult::kOk) {
    spdlog::error("Preferences cannot be stored in {} ({}); they are kept for this run only",
                  file_.string(), problem_);
    Close();
  }
}

PrefsStore::~PrefsStore() {
  Close();
}

void PrefsStore::Close() {
  sqlite3_close(db_);
  db_ = nullptr;
}

PrefsStore::OpenResult PrefsStore::TryOpen() {
  return TryOpen(file_);
}

PrefsStore::OpenResult PrefsStore::TryOpen(const fs::path& file) {
  loaded_.clear();
  const int rc =
      sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return Classify(rc, "open");
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  for (auto step : {&PrefsStore::Configure, &PrefsStore::Check, &PrefsStore::EnsureSchema,
                    &PrefsStore::Load, &PrefsStore::ProbeWrite}) {
    const OpenResult result = (this->*step)();
    if (result != OpenResult::kOk) return result;
  }
  return OpenResult::kOk;
}

PrefsStore::OpenResult PrefsStore::Classify(int code, const std::string& what,
                                            std::string message) {
  if (message.empty()) message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  problem_ = fmt::format("{}: {}", what, message);
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return OpenResult::kDamaged;
    case SQLITE_ERROR:
      // A header field SQLite does not know (a schema format beyond its own).
      return message.find("unsupported file format") != std::string::npos
                 ? OpenResult::kDamaged
                 : OpenResult::kUnavailable;
    case SQLITE_READONLY:
      // Refused although the file and its folder may be written: the header marks the file
      // read-only. A file or folder the player made read-only is theirs to keep.
      if (::access(file_.parent_path().c_str(), W_OK) != 0) {
        problem_ =
            fmt::format("{}: the folder {} is read-only", what, file_.parent_path().string());
        return OpenResult::kUnavailable;
      }
      if (::access(file_.c_str(), W_OK) != 0) {
        problem_ = fmt::format("{}: the file is read-only", what);
        return OpenResult::kUnavailable;
      }
      return OpenResult::kDamaged;
    default:
      return OpenResult::kUnavailable;
  }
}

PrefsStore::OpenResult PrefsStore::Configure() {
  const int rc = sqlite3_exec(db_, kConfigureSql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? OpenResult::kOk : Classify(rc, "reading the file header");
}

PrefsStore::OpenResult PrefsStore::Check() {
  Statement check(db_, "PRAGMA quick_check(1)");
  if (!check.Prepared()) return Classify(check.PrepareCode(), "integrity check");
  const int rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return Classify(rc, "integrity check");
  std::string verdict = PrefsColumns::Text(check.get(), 0);
  if (verdict == "ok") return OpenResult::kOk;
  std::replace(verdict.begin(), verdict.end(), '\n', ' ');
  problem_ = "integrity check: " + verdict;
  return OpenResult::kDamaged;
}

PrefsStore::OpenResult PrefsStore::EnsureSchema() {
  Statement count(db_, "SELECT count(*) FROM sqlite_master");
  if (!count.Prepared()) return Classify(count.PrepareCode(), "reading the schema");
  const int rc = sqlite3_step(count.get());
  if (rc != SQLITE_ROW) return Classify(rc, "reading the schema");
  if (sqlite3_column_int(count.get(), 0) > 0) return OpenResult::kOk;
  const int created = sqlite3_exec(db_, kCreateSql, nullptr, nullptr, nullptr);
  return created == SQLITE_OK ? OpenResult::kOk : Classify(created, "creating the store");
}

PrefsStore::OpenResult PrefsStore::Load() {
  Statement select(db_, kSelectSql);
  if (!select.Prepared()) {
    // The file is a database, but not one of ours.
    problem_ = fmt::format("not a preference store: {}", sqlite3_errmsg(db_));
    return OpenResult::kDamaged;
  }
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
    if (auto value = PrefsColumns::Value(select.get(), 1))
      loaded_.insert_or_assign(PrefsColumns::Text(select.get(), 0), std::move(*value));
  return rc == SQLITE_DONE ? OpenResult::kOk : Classify(rc, "reading the values");
}

// A store that reads but refuses every write would fail each save of every run; trying one
// (rolled back) finds it while its values can still be carried into a new store.
PrefsStore::OpenResult PrefsStore::ProbeWrite() {
  bool ok = Exec("BEGIN IMMEDIATE");
  const int begun = sqlite3_extended_errcode(db_);
  // Another copy of the game holding the lock is no fault of the file.
  if (!ok && (begun & 0xff) == SQLITE_BUSY) return OpenResult::kOk;
  if (ok) ok = WriteEntry(std::string(), PrefsValue(0));
  // Read before the rollback, which replaces them with its own success.
  const int code = sqlite3_extended_errcode(db_);
  const std::string message = sqlite3_errmsg(db_);
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  return ok ? OpenResult::kOk : Classify(code, "trying a write", message);
}

std::optional<fs::path> PrefsStore::SetAside() {
  const fs::path aside = AsideName(file_);
  std::error_code ec;
  fs::copy_file(file_, aside, ec);
  for (const char* suffix : kSideSuffixes) {
    const fs::path side = WithSuffix(file_, suffix);
    // A stale journal left beside the new store would be played back into it.
    if (!ec && fs::exists(side)) fs::rename(side, WithSuffix(aside, suffix), ec);
  }
  if (ec) {
    problem_ = fmt::format("keeping it as {} failed: {}", aside.string(), ec.message());
    return std::nullopt;
  }
  return aside;
}

// A half-built store left by an earlier start that was killed is started over.
bool PrefsStore::BuildReplacement(const fs::path& fresh, const PrefsValues& values) {
  RemoveWithCompanions(fresh);
  PrefsChanges copy;
  for (const auto& [key, value] : values) copy.entries.emplace(key, value);
  const bool built = TryOpen(fresh) == OpenResult::kOk && (copy.Empty() || Apply(copy));
  if (!built && problem_.empty())
    problem_ = fmt::format("writing the values carried over: {}", sqlite3_errstr(lastCode_));
  Close();
  if (!built) RemoveWithCompanions(fresh);
  return built;
}

bool PrefsStore::Replace() {
  Close();
  const std::string why = problem_;
  spdlog::warn("Preference store {} is unusable ({}); reading what remains of it", file_.string(),
               why);
  PrefsValues carried = PrefsSalvage::ReadWhatRemains(file_);
  const size_t count = carried.size();
  problem_.clear();
  const std::optional<fs::path> aside = PutReplacementInPlace(carried);
  // Whatever happened, this run keeps what could be read.
  loaded_ = std::move(carried);
  if (!aside) return false;
  spdlog::warn(
      "Preference store {}: set the damaged one aside as {} and started a new one with the {} "
      "values still readable",
      file_.string(), aside->string(), count);
  return true;
}

// The new store is built beside the damaged one and renamed over it in one step, after a
// copy of the damaged one is kept: a start killed on the way finds the damaged store again
// and salvages it again. The place the damaged one was kept when all went well.
std::optional<fs::path> PrefsStore::PutReplacementInPlace(const PrefsValues& values) {
  const fs::path fresh = WithSuffix(file_, ".new");
  if (!BuildReplacement(fresh, values)) return std::nullopt;
  const std::optional<fs::path> aside = SetAside();
  if (!aside) return std::nullopt;
  std::error_code ec;
  fs::rename(fresh, file_, ec);
  if (ec) {
    problem_ = fmt::format("putting the new store in place failed: {}", ec.message());
    return std::nullopt;
  }
  if (TryOpen() != OpenResult::kOk) return std::nullopt;
  return aside;
}

bool PrefsStore::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool PrefsStore::WriteEntry(const std::string& key, const std::optional<PrefsValue>& value) {
  Statement stmt(db_, value ? kUpsertSql : kDeleteSql);
  if (!stmt.Prepared()) return false;
  PrefsColumns::BindText(stmt.get(), 1, key);
  if (value) PrefsColumns::BindValue(stmt.get(), 2, *value);
  return sqlite3_step(stmt.get()) == SQLITE_DONE;
}

bool PrefsStore::Apply(const PrefsChanges& changes) {
  bool ok = Exec("BEGIN IMMEDIATE");
  if (ok && changes.clearAll) ok = Exec("DELETE FROM prefs");
  for (auto it = changes.entries.begin(); ok && it != changes.entries.end(); ++it)
    ok = WriteEntry(it->first, it->second);
  if (ok) ok = Exec("COMMIT");
  if (ok) return true;
  // The failing write's code, not the rollback's, tells damage from a full disk.
  lastCode_ = sqlite3_extended_errcode(db_);
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  return false;
}

bool PrefsStore::Write(const PrefsChanges& changes, const PrefsValues& all) {
  if (!db_) return false;
  if (Apply(changes)) return true;
  const int code = lastCode_;
  spdlog::error("Saving preferences to {} failed: {}", file_.string(), sqlite3_errstr(code));
  if (Classify(code, "saving") != OpenResult::kDamaged) return false;
  if (!Replace()) {
    spdlog::error("Preferences cannot be stored in {} ({}); they are kept for this run only",
                  file_.string(), problem_);
    Close();
    return false;
  }
  // The new store holds what the old file still gave; the caller's values are newer.
  PrefsChanges full{.clearAll = true};
  for (const auto& [key, value] : all) full.entries.emplace(key, value);
  loaded_.clear();
  return Apply(full);
}

}  // namespace eng
