#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "app/wiring/GameApp.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"

// Benchmarks that play the shipped game: quiet logs, the source tree's assets and a
// fresh data folder with its preference store open. Returns the folder, which the
// benchmark removes when it is done.
inline std::filesystem::path OpenShippedGameData() {
  eng::log::Init("error");
  auto dir = std::filesystem::temp_directory_path() /
             ("hole-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  eng::AppPaths::SetDataDir(dir);
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  eng::Prefs::OpenDefault(dir);
  return dir;
}

inline void CloseShippedGameData(const std::filesystem::path& dir) {
  eng::Prefs::CloseDefault();
  std::filesystem::remove_all(dir);
}

// A headless run of one stage that the built-in player plays, for `seconds` of game time.
inline AppOptions HeadlessAutoplay(int stage, double seconds) {
  AppOptions o;
  o.headless = true;
  o.autoplay = true;
  o.stage = stage;
  o.seconds = seconds;
  return o;
}
