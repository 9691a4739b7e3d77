#pragma once

#include <filesystem>
#include <random>
#include <string>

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
