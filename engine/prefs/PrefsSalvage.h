#pragma once

#include <filesystem>
#include <string>

#include "engine/prefs/PrefsValue.h"

struct sqlite3;

namespace eng {

// Reads what can still be read from a damaged preference store, so replacing the store
// loses only the values whose pages are gone. The file is never opened for writing: it is
// read into memory, once as it is and once with the fixed fields of its header restored
// (a changed header is SQLite's "unsupported file format"), and the rows are collected by
// every path that may reach them: the table forwards and backwards, the key index with a
// lookup of each row it names, and last every page's cells read through its cell pointers
// alone, so a page whose header is damaged still gives the rows it holds. Damage can
// send a walk round the same pages without end, so the reading is bounded in rows and time.
class PrefsSalvage {
 public:
  static PrefsValues ReadWhatRemains(const std::filesystem::path& file);

 private:
  struct Budget;

  static PrefsValues FromImage(std::string image, Budget& budget);
  static void Scan(sqlite3* db, const char* sql, Budget& budget, PrefsValues& out);
  static void ByIndex(sqlite3* db, Budget& budget, PrefsValues& out);
  static PrefsValues FromLeafPages(const std::string& image);
  static std::string MendHeader(std::string image);
};

}  // namespace eng
