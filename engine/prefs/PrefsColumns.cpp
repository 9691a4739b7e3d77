/*
 * Converts between SQLite columns and the preference variant. Reading goes by the storage class
 * SQLite reports for the cell, binding by the alternative the variant holds.
 */
#include "engine/prefs/PrefsColumns.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <sqlite3.h>

namespace eng {

std::string PrefsColumns::Text(sqlite3_stmt* stmt, int column) {
  // The text call comes before the byte count, so the count is that of the UTF-8 form; using it
  // keeps embedded zero bytes.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

std::optional<PrefsValue> PrefsColumns::Value(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, column);
      // 2147483647 is kept, 2147483648 reads as absent instead of wrapping to a negative number.
      if (v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
      return PrefsValue(static_cast<std::int32_t>(v));
    }
    case SQLITE_FLOAT: {
      // A damaged file can hold any double; one beyond the float range was never ours.
      const double d = sqlite3_column_double(stmt, column);
      if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return std::nullopt;
      return PrefsValue(static_cast<float>(d));
    }
    case SQLITE_TEXT:
      return PrefsValue(Text(stmt, column));
    default:
      return std::nullopt;
  }
}

void PrefsColumns::BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go before the
  // statement runs.
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Parameter indexes start at 1, column indexes at 0. A float widens to double exactly, so it reads
// back unchanged.
void PrefsColumns::BindValue(sqlite3_stmt* stmt, int index, const PrefsValue& value) {
  if (auto* i = std::get_if<std::int32_t>(&value)) sqlite3_bind_int(stmt, index, *i);
  if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(stmt, index, *f);
  if (auto* s = std::get_if<std::string>(&value)) BindText(stmt, index, *s);
}

}  // namespace eng
