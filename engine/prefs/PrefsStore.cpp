#include "engine/prefs/PrefsStore.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <limits>
#include <system_error>

#include <fmt/chrono.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

namespace eng {

namespace {

namespace fs = std::filesystem;

// Another process (a second copy of the game, a test) may hold the write lock briefly.
constexpr int kBusyTimeoutMs = 2000;

// A rollback journal with full syncs: the store is one file whenever no save is running,
// a killed process leaves a hot journal that the next open rolls back, and a save has
// reached the disk when it returns, so a power cut cannot undo a completed save.
constexpr const char* kConfigureSql = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";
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

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BindValue(sqlite3_stmt* stmt, int index, const PrefsValue& value) {
  if (auto* i = std::get_if<std::int32_t>(&value)) sqlite3_bind_int(stmt, index, *i);
  if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(stmt, index, *f);
  if (auto* s = std::get_if<std::string>(&value)) BindText(stmt, index, *s);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

// Values of other kinds (blobs, integers beyond 32 bits) were not written by Prefs; they
// read as absent.
std::optional<PrefsValue> ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, column);
      if (v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
      return PrefsValue(static_cast<std::int32_t>(v));
    }
    case SQLITE_FLOAT:
      return PrefsValue(static_cast<float>(sqlite3_column_double(stmt, column)));
    case SQLITE_TEXT:
      return PrefsValue(ColumnText(stmt, column));
    default:
      return std::nullopt;
  }
}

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

}  // namespace

PrefsStore::PrefsStore(fs::path file) : file_(std::move(file)) {
  OpenResult result = TryOpen();
  if (result == OpenResult::kDamaged) {
    Close();
    result = MoveAside() ? TryOpen() : OpenResult::kUnavailable;
  }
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
  loaded_.clear();
  const int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return Classify(rc, "open");
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  for (auto step :
       {&PrefsStore::Configure, &PrefsStore::Check, &PrefsStore::EnsureSchema, &PrefsStore::Load}) {
    const OpenResult result = (this->*step)();
    if (result != OpenResult::kOk) return result;
  }
  return OpenResult::kOk;
}

PrefsStore::OpenResult PrefsStore::Classify(int code, const std::string& what) {
  problem_ = fmt::format("{}: {}", what, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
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
  std::string verdict = ColumnText(check.get(), 0);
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
    if (auto value = ColumnValue(select.get(), 1))
      loaded_.insert_or_assign(ColumnText(select.get(), 0), std::move(*value));
  return rc == SQLITE_DONE ? OpenResult::kOk : Classify(rc, "reading the values");
}

bool PrefsStore::MoveAside() {
  const fs::path aside = AsideName(file_);
  std::error_code ec;
  fs::rename(file_, aside, ec);
  for (const char* suffix : kSideSuffixes) {
    const fs::path side = WithSuffix(file_, suffix);
    // A stale journal left beside a new store would be played back into it.
    if (!ec && fs::exists(side)) fs::rename(side, WithSuffix(aside, suffix), ec);
  }
  if (ec) {
    problem_ += fmt::format("; moving it to {} failed: {}", aside.string(), ec.message());
    return false;
  }
  spdlog::warn("Preference store {} is unreadable ({}); moved it to {} and started an empty one",
               file_.string(), problem_, aside.string());
  return true;
}

bool PrefsStore::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool PrefsStore::WriteEntry(const std::string& key, const std::optional<PrefsValue>& value) {
  Statement stmt(db_, value ? kUpsertSql : kDeleteSql);
  if (!stmt.Prepared()) return false;
  BindText(stmt.get(), 1, key);
  if (value) BindValue(stmt.get(), 2, *value);
  return sqlite3_step(stmt.get()) == SQLITE_DONE;
}

bool PrefsStore::Write(const PrefsChanges& changes) {
  if (!db_) return false;
  bool ok = Exec("BEGIN IMMEDIATE");
  if (ok && changes.clearAll) ok = Exec("DELETE FROM prefs");
  for (auto it = changes.entries.begin(); ok && it != changes.entries.end(); ++it)
    ok = WriteEntry(it->first, it->second);
  if (ok) ok = Exec("COMMIT");
  if (ok) return true;
  spdlog::error("Saving preferences to {} failed: {}", file_.string(), sqlite3_errmsg(db_));
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  return false;
}

}  // namespace eng
