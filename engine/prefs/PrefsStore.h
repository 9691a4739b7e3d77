#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/prefs/PrefsValue.h"

struct sqlite3;

namespace eng {

// The SQLite file behind Prefs. Opening validates the file and proves it takes writes. A
// file that cannot serve as the store (not a database, damaged, another schema, a header
// SQLite will not read or will not write) is replaced by a new store holding every value
// still readable from it, and kept under a time-stamped name; the same happens when damage
// first shows during a save, and the save then writes every value it is given.
// A file that cannot be opened for other reasons (permissions, locked, full disk, missing
// folder) is left untouched and the store stays closed, so nothing is lost.
class PrefsStore {
 public:
  explicit PrefsStore(std::filesystem::path file);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  bool IsOpen() const { return db_ != nullptr; }
  const std::filesystem::path& File() const { return file_; }
  // The values read when the store was opened.
  PrefsValues TakeLoaded() { return std::move(loaded_); }
  // Applies the changes in one transaction: all of them or none. `all` is every value the
  // caller holds, written in full when the store has to be replaced.
  bool Write(const PrefsChanges& changes, const PrefsValues& all);

 private:
  enum class OpenResult { kOk, kDamaged, kUnavailable };

  OpenResult TryOpen();
  OpenResult TryOpen(const std::filesystem::path& file);
  OpenResult Configure();
  OpenResult EnsureSchema();
  OpenResult Check();
  OpenResult Load();
  OpenResult ProbeWrite();
  // `message` is SQLite's account of the failure, when read before a later call replaced it.
  OpenResult Classify(int code, const std::string& what, std::string message = {});
  bool Replace();
  std::optional<std::filesystem::path> PutReplacementInPlace(const PrefsValues& values);
  bool BuildReplacement(const std::filesystem::path& fresh, const PrefsValues& values);
  std::optional<std::filesystem::path> SetAside();
  void Close();
  bool Exec(const char* sql);
  bool Apply(const PrefsChanges& changes);
  bool WriteEntry(const std::string& key, const std::optional<PrefsValue>& value);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  std::string problem_;
  int lastCode_ = 0;
  PrefsValues loaded_;
};

}  // namespace eng
