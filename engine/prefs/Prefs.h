#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/PrefsValue.h"

namespace eng {

// The persistent key-value preference store. Values are read from "prefs.sqlite" in the
// data folder when the store opens; setters change memory only, and Save writes every
// change since the last save in one transaction. Destroying the store saves it.
// A getter whose key is missing or holds another kind of value returns the default.
// Main thread only.
class Prefs {
 public:
  static constexpr const char* kFileName = "prefs.sqlite";

  explicit Prefs(const std::filesystem::path& dataDir);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // The process-wide store used by game code. OpenDefault saves and closes the previous one;
  // Default opens the store in AppPaths::DataDir() when none is open.
  static Prefs& OpenDefault(const std::filesystem::path& dataDir);
  static Prefs& Default();
  static void CloseDefault();

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  void SetInt(std::string_view key, std::int32_t value);
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  void SetFloat(std::string_view key, float value);
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the pending changes; false (changes kept for the next try) when the file
  // cannot take them.
  bool Save();

  const std::filesystem::path& File() const { return store_.File(); }
  // False when the file could not be opened and values live for this run only.
  bool IsPersistent() const { return store_.IsOpen(); }

 private:
  template <class T>
  T Get(std::string_view key, T defaultValue) const;
  void Set(std::string_view key, PrefsValue value);

  PrefsStore store_;
  PrefsValues values_;
  PrefsChanges pending_;
};

}  // namespace eng
