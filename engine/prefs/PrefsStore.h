#pragma once

#include <filesystem>
#include <string>

#include "engine/prefs/PrefsValue.h"

struct sqlite3;

namespace eng {

// The SQLite file behind Prefs. Opening validates the file; a file that is not a
// preference store (not a database, damaged, another schema) is moved aside under a
// time-stamped name and replaced by an empty store. A file that cannot be opened for
// other reasons (permissions, locked, missing folder) is left untouched and the store
// stays closed, so nothing is lost.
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
  // Applies the changes in one transaction: all of them or none.
  bool Write(const PrefsChanges& changes);

 private:
  enum class OpenResult { kOk, kDamaged, kUnavailable };

  OpenResult TryOpen();
  OpenResult Configure();
  OpenResult EnsureSchema();
  OpenResult Check();
  OpenResult Load();
  OpenResult Classify(int code, const std::string& what);
  bool MoveAside();
  void Close();
  bool Exec(const char* sql);
  bool WriteEntry(const std::string& key, const std::optional<PrefsValue>& value);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  std::string problem_;
  PrefsValues loaded_;
};

}  // namespace eng
