#pragma once

#include <optional>
#include <string>

#include "engine/prefs/PrefsValue.h"

struct sqlite3_stmt;

namespace eng {

// How preference values sit in SQLite columns, shared by the store and its salvage.
class PrefsColumns {
 public:
  static std::string Text(sqlite3_stmt* stmt, int column);
  // Values of other kinds (blobs, integers beyond 32 bits) were not written by Prefs; they
  // read as absent.
  static std::optional<PrefsValue> Value(sqlite3_stmt* stmt, int column);
  static void BindText(sqlite3_stmt* stmt, int index, const std::string& text);
  static void BindValue(sqlite3_stmt* stmt, int index, const PrefsValue& value);
};

}  // namespace eng
