/*
 * Answers every read from an in-memory map and keeps beside it a set of changes the file still
 * lacks. Setters and deletes update both together, and Save hands the changes to the store and
 * forgets them once written. The process-wide instance sits in one static slot, opened on first
 * use or explicitly.
 */
#include "engine/prefs/Prefs.h"

#include <memory>

#include <spdlog/spdlog.h>

#include "engine/platform/AppPaths.h"

namespace eng {

namespace {

std::unique_ptr<Prefs>& DefaultSlot() {
  // The default store saves while the process exits and may log then, so the logger
  // registry must be constructed first and destroyed after it.
  spdlog::default_logger_raw();
  static std::unique_ptr<Prefs> slot;
  return slot;
}

}  // namespace

Prefs::Prefs(const std::filesystem::path& dataDir) : store_(dataDir / kFileName) {
  values_ = store_.TakeLoaded();
}

Prefs::~Prefs() {
  Save();
}

Prefs& Prefs::OpenDefault(const std::filesystem::path& dataDir) {
  auto& slot = DefaultSlot();
  // The old store must save and close before the new one loads; otherwise reopening the same
  // folder would read values from before that save.
  slot.reset();
  slot = std::make_unique<Prefs>(dataDir);
  return *slot;
}

Prefs& Prefs::Default() {
  auto& slot = DefaultSlot();
  if (!slot) slot = std::make_unique<Prefs>(AppPaths::DataDir());
  return *slot;
}

void Prefs::CloseDefault() {
  DefaultSlot().reset();
}

template <class T>
T Prefs::Get(std::string_view key, T defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // The stored kind must match exactly: an int 3 read through GetFloat gives the default, not 3.0.
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : defaultValue;
}

void Prefs::Set(std::string_view key, PrefsValue value) {
  // Storing what is already there is no change: a save then costs the disk nothing.
  if (auto it = values_.find(key); it != values_.end() && it->second == value) return;
  values_.insert_or_assign(std::string(key), value);
  pending_.entries.insert_or_assign(std::string(key), std::move(value));
}

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) const {
  return Get(key, defaultValue);
}

void Prefs::SetInt(std::string_view key, std::int32_t value) {
  Set(key, value);
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
  return Get(key, defaultValue);
}

void Prefs::SetFloat(std::string_view key, float value) {
  Set(key, value);
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
  return Get(key, std::string(defaultValue));
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

bool Prefs::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void Prefs::DeleteKey(std::string_view key) {
  values_.erase(std::string(key));
  // An empty entry tells the store to delete the row. It replaces any unsaved set of the same key.
  pending_.entries.insert_or_assign(std::string(key), std::nullopt);
}

void Prefs::DeleteAll() {
  values_.clear();
  // Earlier pending entries are dropped, and the store clears before it applies entries, so
  // DeleteAll then SetInt("a", 1) leaves just "a".
  pending_ = PrefsChanges{.clearAll = true};
}

bool Prefs::Save() {
  if (pending_.Empty()) return true;
  // The full map goes along so the store can refill a replacement if the file proves damaged.
  if (!store_.Write(pending_, values_)) return false;
  pending_ = PrefsChanges{};
  AppPaths::DataWritten();
  return true;
}

}  // namespace eng
