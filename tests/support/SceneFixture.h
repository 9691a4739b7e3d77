#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "engine/core/Scene.h"

namespace testing_support {

// A fresh temporary folder, removed with the fixture.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Unloadable stand-ins for the named system libraries (by their run-time names), put
// first in the loader's path of every program the test starts while this lives: what a
// machine with a broken or missing copy of them gives.
class BrokenLibraries {
 public:
  explicit BrokenLibraries(std::initializer_list<const char*> sonames);
  ~BrokenLibraries();
  BrokenLibraries(const BrokenLibraries&) = delete;
  BrokenLibraries& operator=(const BrokenLibraries&) = delete;

 private:
  TempDir dir_;
  std::optional<std::string> previousPath_;
};

// A headless scene with a fixed frame time.
class SceneTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) scene.Frame(dt);
  }
  // Runs frames until `seconds` of game time have passed.
  void RunFor(float seconds, float dt = kFrame) {
    const double end = scene.time().time + seconds;
    while (scene.time().time < end - 1e-6) scene.Frame(dt);
  }
  eng::Scene scene;
};

// The shipped assets and a fresh data folder with its preference store open, as the
// game has them when it starts; put back when the test ends.
class ShippedGameData {
 public:
  ShippedGameData();
  ~ShippedGameData();
  ShippedGameData(const ShippedGameData&) = delete;
  ShippedGameData& operator=(const ShippedGameData&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

 private:
  TempDir dir_;
};

std::string ReadFile(const std::filesystem::path& file);

struct HoleRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs the real `hole` executable with the given flags, its output and errors caught in
// files under `scratch`.
HoleRun RunHole(const std::string& flags, const TempDir& scratch);
void WriteFile(const std::filesystem::path& file, const std::string& text);

}  // namespace testing_support
