#include "engine/prefs/PrefsSalvage.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "engine/prefs/PrefsColumns.h"

namespace eng {

namespace {

constexpr size_t kHeaderSize = 100;
// A leaf page's own header; its cell pointers follow.
constexpr size_t kLeafHeaderSize = 8;
constexpr std::array<unsigned char, 16> kMagic{'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                               'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// A walk yields no more rows than the file has room for: a row of the table or the index
// takes at least six bytes with its cell pointer.
constexpr size_t kSmallestRow = 6;
// Long enough for any store the game writes, short enough that a start never seems to hang.
constexpr auto kMaxTime = std::chrono::seconds(3);
// How many of SQLite's steps run between two looks at the clock.
constexpr int kStepsBetweenChecks = 1000;

// Owns the in-memory connection for one FromImage call. Statements on it must be finalized before
// it goes, since sqlite3_close refuses to close a connection that still has some.
class Db {
 public:
  Db() { sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr); }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// SQLite's variable-length integer: big-endian, 7 bits a byte, the ninth byte whole.
bool ReadVarint(const unsigned char*& p, const unsigned char* end, std::uint64_t& out) {
  out = 0;
  for (int i = 0; i < 9; ++i) {
    if (p >= end) return false;
    const unsigned char b = *p++;
    if (i == 8) {
      out = (out << 8) | b;
      return true;
    }
    // The high bit says another byte follows: 0x81 0x01 gives (1 << 7) | 1 = 129.
    out = (out << 7) | (b & 0x7f);
    if (!(b & 0x80)) return true;
  }
  return true;
}

// Does no bounds check, so callers make sure that n bytes are there. The bytes 0x01 0x02 give 258.
std::uint64_t BigEndian(const unsigned char* p, size_t n) {
  std::uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// One column of a record: its serial type says its kind and size.
bool ReadColumn(std::uint64_t type, const unsigned char*& body, const unsigned char* end,
                std::optional<PrefsValue>& out, std::string* text) {
  // Indexed by serial type; type 5 takes 6 bytes and type 6 takes 8. Entry 0 is only there to
  // align the index.
  static constexpr size_t kIntSizes[] = {0, 1, 2, 3, 4, 6, 8};
  out.reset();
  if (type >= 1 && type <= 6) {
    const size_t n = kIntSizes[type];
    if (static_cast<size_t>(end - body) < n) return false;
    std::uint64_t raw = BigEndian(body, n);
    // Extends the sign of short integers: the single byte 0xFE has its top bit set, is filled up
    // with ones and becomes -2.
    if (n < 8 && (raw >> (n * 8 - 1)) & 1) raw |= ~std::uint64_t{0} << (n * 8);
    const auto v = static_cast<std::int64_t>(raw);
    // An integer beyond 32 bits leaves the output empty but still advances past its bytes,
    // matching what PrefsColumns::Value accepts.
    if (v >= std::numeric_limits<std::int32_t>::min() &&
        v <= std::numeric_limits<std::int32_t>::max())
      out = PrefsValue(static_cast<std::int32_t>(v));
    body += n;
    return true;
  }
  if (type == 8 || type == 9) {
    // Types 8 and 9 are the constants 0 and 1 and take no bytes in the body.
    out = PrefsValue(static_cast<std::int32_t>(type - 8));
    return true;
  }
  if (type == 7) {
    if (end - body < 8) return false;
    const std::uint64_t raw = BigEndian(body, 8);
    double d;
    std::memcpy(&d, &raw, sizeof d);
    if (std::isfinite(d) && std::abs(d) <= std::numeric_limits<float>::max())
      out = PrefsValue(static_cast<float>(d));
    body += 8;
    return true;
  }
  if (type >= 12) {
    // Odd types are text, even ones blobs: type 19 is a text of (19 - 12) / 2 = 3 bytes, type 18 a
    // blob of 3. A blob is skipped and leaves the output empty.
    const std::uint64_t n = (type - 12) / 2;
    if (static_cast<std::uint64_t>(end - body) < n) return false;
    if (type % 2 == 1) {
      std::string t(reinterpret_cast<const char*>(body), static_cast<size_t>(n));
      if (text) *text = t;
      out = PrefsValue(std::move(t));
    }
    body += n;
    return true;
  }
  return type == 0;
}

bool ValidPageSize(unsigned size) {
  // A power of two shares no bit with its predecessor: 4096 & 4095 is 0, while 5000 & 4999 is not.
  return size == 1 || (size >= 512 && size <= 32768 && (size & (size - 1)) == 0);
}

struct Row {
  std::uint64_t rowid;
  std::string key;
  PrefsValue value;
};

// The store's row in a table leaf cell starting at `p`: payload size, row id, and a record
// of exactly two columns, the key's text and its value, whose sizes fill the payload.
std::optional<Row> ReadRow(const unsigned char* p, const unsigned char* end, size_t maxLocal) {
  std::uint64_t payload, rowid, headerSize, keyType, valueType;
  if (!ReadVarint(p, end, payload) || !ReadVarint(p, end, rowid)) return std::nullopt;
  if (payload > maxLocal || payload > static_cast<std::uint64_t>(end - p)) return std::nullopt;
  const unsigned char* record = p;
  const unsigned char* recordEnd = p + payload;
  if (!ReadVarint(p, recordEnd, headerSize) || headerSize > payload) return std::nullopt;
  const unsigned char* headerEnd = record + headerSize;
  if (!ReadVarint(p, headerEnd, keyType) || !ReadVarint(p, headerEnd, valueType) ||
      p != headerEnd || keyType < 13 || keyType % 2 == 0)
    return std::nullopt;
  const unsigned char* body = headerEnd;
  std::optional<PrefsValue> key, value;
  Row row{rowid, {}, PrefsValue(0)};
  if (!ReadColumn(keyType, body, recordEnd, key, &row.key) ||
      !ReadColumn(valueType, body, recordEnd, value, nullptr) || !value || body != recordEnd)
    return std::nullopt;
  row.value = std::move(*value);
  return row;
}

}  // namespace

struct PrefsSalvage::Budget {
  size_t rowsPerWalk;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + kMaxTime;
  bool spent = false;

  bool TakeRow(size_t& rows) {
    if (++rows > rowsPerWalk) spent = true;
    return !spent;
  }
  // SQLite's progress callback: a non-zero answer interrupts the running statement.
  static int OutOfTime(void* self) {
    auto* budget = static_cast<Budget*>(self);
    if (std::chrono::steady_clock::now() > budget->deadline) budget->spent = true;
    return budget->spent;
  }
};

PrefsValues PrefsSalvage::ReadWhatRemains(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string image{std::istreambuf_iterator<char>(in), {}};
  if (image.size() < kHeaderSize) return {};
  Budget budget{.rowsPerWalk = image.size() / kSmallestRow};
  PrefsValues found = FromImage(image, budget);
  const std::string mended = MendHeader(std::move(image));
  for (auto& [key, value] : FromImage(mended, budget)) found.try_emplace(key, std::move(value));
  if (budget.spent)
    spdlog::warn(
        "Reading what remains of {} was cut short: its damage sends the reader round in "
        "circles",
        file.string());
  // Rows whose pages SQLite can no longer reach (a lost interior page) are still whole on
  // their leaf pages.
  for (auto& [key, value] : FromLeafPages(mended)) found.try_emplace(key, std::move(value));
  return found;
}

std::string PrefsSalvage::MendHeader(std::string image) {
  auto* h = reinterpret_cast<unsigned char*>(image.data());
  std::memcpy(h, kMagic.data(), kMagic.size());
  const unsigned pageSize = (h[16] << 8) | h[17];
  // A plausible page size is left alone, because a wrong one would shift the start of every later
  // page.
  if (!ValidPageSize(pageSize)) {
    h[16] = 0x10;  // 4096, the size the store is created with
    h[17] = 0x00;
  }
  h[18] = 1;  // read and write versions of a rollback-journal database
  h[19] = 1;
  h[21] = 64;  // payload fractions, fixed by the format
  h[22] = 32;
  h[23] = 32;
  if (h[44] != 0 || h[45] != 0 || h[46] != 0 || h[47] < 1 || h[47] > 4) {
    h[44] = h[45] = h[46] = 0;
    h[47] = 4;
  }
  h[56] = h[57] = h[58] = 0;
  h[59] = 1;  // UTF-8, as the store writes its texts
  return image;
}

PrefsValues PrefsSalvage::FromImage(std::string image, Budget& budget) {
  PrefsValues out;
  Db db;
  if (!db.get()) return out;
  const auto size = static_cast<sqlite3_int64>(image.size());
  auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
  if (!buffer) return out;
  std::memcpy(buffer, image.data(), image.size());
  // SQLite owns the buffer from here, whether or not the call succeeds.
  if (sqlite3_deserialize(db.get(), "main", buffer, size, size,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
      SQLITE_OK)
    return out;
  // A truncated file holds fewer pages than its header says; SQLite reads what is there
  // only with the schema writable (harmless here, the image is read-only and in memory).
  sqlite3_exec(db.get(), "PRAGMA writable_schema=ON; PRAGMA cell_size_check=ON", nullptr, nullptr,
               nullptr);
  sqlite3_progress_handler(db.get(), kStepsBetweenChecks, &Budget::OutOfTime, &budget);
  Scan(db.get(), "SELECT key, value FROM prefs NOT INDEXED ORDER BY rowid", budget, out);
  Scan(db.get(), "SELECT key, value FROM prefs NOT INDEXED ORDER BY rowid DESC", budget, out);
  ByIndex(db.get(), budget, out);
  return out;
}

PrefsValues PrefsSalvage::FromLeafPages(const std::string& image) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
  unsigned pageSize = (bytes[16] << 8) | bytes[17];
  if (pageSize == 1) pageSize = 65536;
  if (!ValidPageSize(pageSize)) return {};
  const size_t usable = pageSize - bytes[20];
  const size_t maxLocal = usable - 35;
  // The newest row of a key has the highest row id: a replaced key is written as a new row.
  std::map<std::string, std::pair<std::uint64_t, PrefsValue>, std::less<>> found;
  // The cells are found through the page's cell pointers alone, never its header: damage
  // to the header (its type, its count of cells) leaves every row reachable. The pointers
  // are read while each points past the array and inside the page; a cell that is not a
  // whole row of ours (an index entry, a pointer into the middle of a row) is passed over.
  for (size_t start = 0; start + pageSize <= image.size(); start += pageSize) {
    const unsigned char* page = bytes + start;
    const unsigned char* end = page + usable;
    const size_t array = (start == 0 ? kHeaderSize : 0) + kLeafHeaderSize;
    for (size_t at = array; at + 2 <= usable; at += 2) {
      const size_t offset = BigEndian(page + at, 2);
      if (offset < at + 2 || offset >= usable) break;
      std::optional<Row> row = ReadRow(page + offset, end, maxLocal);
      if (!row) continue;
      auto it = found.find(row->key);
      if (it == found.end() || it->second.first < row->rowid)
        found.insert_or_assign(std::move(row->key),
                               std::make_pair(row->rowid, std::move(row->value)));
    }
  }
  PrefsValues out;
  for (auto& [key, entry] : found) out.emplace(key, std::move(entry.second));
  return out;
}

void PrefsSalvage::Scan(sqlite3* db, const char* sql, Budget& budget, PrefsValues& out) {
  sqlite3_stmt* stmt = nullptr;
  size_t rows = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW && budget.TakeRow(rows))
      if (sqlite3_column_type(stmt, 0) == SQLITE_TEXT)
        if (auto value = PrefsColumns::Value(stmt, 1))
          out.try_emplace(PrefsColumns::Text(stmt, 0), std::move(*value));
  }
  sqlite3_finalize(stmt);
}

void PrefsSalvage::ByIndex(sqlite3* db, Budget& budget, PrefsValues& out) {
  sqlite3_stmt* keys = nullptr;
  sqlite3_stmt* row = nullptr;
  size_t rows = 0;
  if (sqlite3_prepare_v2(db, "SELECT key, rowid FROM prefs INDEXED BY sqlite_autoindex_prefs_1", -1,
                         &keys, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE rowid = ?1", -1, &row, nullptr) ==
          SQLITE_OK) {
    while (sqlite3_step(keys) == SQLITE_ROW && budget.TakeRow(rows)) {
      if (sqlite3_column_type(keys, 0) != SQLITE_TEXT) continue;
      std::string key = PrefsColumns::Text(keys, 0);
      if (out.contains(key)) continue;
      sqlite3_bind_int64(row, 1, sqlite3_column_int64(keys, 1));
      if (sqlite3_step(row) == SQLITE_ROW)
        if (auto value = PrefsColumns::Value(row, 0))
          out.emplace(std::move(key), std::move(*value));
      sqlite3_reset(row);
    }
  }
  sqlite3_finalize(row);
  sqlite3_finalize(keys);
}

}  // namespace eng
