/*
 * Settles on one data folder for the process, creates it on first use and hands out its path. The
 * first DataDir call fixes the choice, so a later SetAppFolder no longer moves it, while a later
 * SetDataDir still does. The choice, its created flag and the folder name share one state behind a
 * mutex.
 */
#include "engine/platform/AppPaths.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include <spdlog/spdlog.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace {

struct DataDirState {
  std::mutex mutex;
  std::optional<std::filesystem::path> chosen;
  bool created = false;
  std::string appFolder = "game";
};

DataDirState& State() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  static DataDirState state;
  return state;
}

std::optional<std::filesystem::path> EnvPath(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to an empty text counts as unset.
  if (!value || !*value) return std::nullopt;
  std::filesystem::path path(value);
  // A relative base would move with the working directory; the XDG rules say to ignore it.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// "/a/b/" and "/a/b/." name the same folder as "/a/b"; callers append "/file" to the text.
std::filesystem::path Normalised(const std::filesystem::path& dir) {
  std::filesystem::path path = std::filesystem::absolute(dir).lexically_normal();
  // A trailing slash leaves an empty file name, so "/a/b/" becomes its parent "/a/b"; the root has
  // no relative part and stays as it is.
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

std::filesystem::path UserDataDirFor(const std::string& folder) {
  if (auto xdg = EnvPath("XDG_DATA_HOME")) return *xdg / folder;
  if (auto home = EnvPath("HOME")) return *home / ".local" / "share" / folder;
  spdlog::warn("Neither XDG_DATA_HOME nor HOME is set; keeping data in {}",
               (std::filesystem::current_path() / folder).string());
  return std::filesystem::current_path() / folder;
}

}  // namespace

void AppPaths::SetDataDir(const std::filesystem::path& dir) {
  DataDirState& state = State();
  std::lock_guard lock(state.mutex);
  state.chosen = Normalised(dir);
  // The new folder may not exist yet, so the next DataDir call has to create it.
  state.created = false;
}

void AppPaths::SetAppFolder(const std::string& name) {
  DataDirState& state = State();
  std::lock_guard lock(state.mutex);
  state.appFolder = name;
}

std::filesystem::path AppPaths::UserDataDir() {
  return UserDataDirFor(AppFolder());
}

std::string AppPaths::AppFolder() {
  DataDirState& state = State();
  std::lock_guard lock(state.mutex);
  return state.appFolder;
}

std::filesystem::path AppPaths::DataDir() {
  DataDirState& state = State();
  std::lock_guard lock(state.mutex);
  // Goes to UserDataDirFor directly: UserDataDir would lock the mutex again, which std::mutex does
  // not allow on the same thread.
  if (!state.chosen) state.chosen = Normalised(UserDataDirFor(state.appFolder));
  if (!state.created) {
    std::error_code ec;
    std::filesystem::create_directories(*state.chosen, ec);
    if (ec)
      spdlog::error("Cannot create the data folder {}: {}", state.chosen->string(), ec.message());
    // After a failure the flag stays false and the next call tries again; the path is returned
    // either way.
    state.created = !ec;
  }
  return *state.chosen;
}

std::string AppPaths::PersistentDataPath() {
  return DataDir().string();
}

void AppPaths::DataWritten() {
#ifdef __EMSCRIPTEN__
  // Does nothing on a page that does not define the hook.
  EM_ASM({
    if (Module.holeDataWritten) Module.holeDataWritten();
  });
#endif
}

}  // namespace eng
