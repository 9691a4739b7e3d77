/*
 * Ties temporary folders and process-wide settings to object lifetimes: constructors create a
 * folder, change the loader path or open the preference store, and destructors delete, restore or
 * close them. Both larger fixtures hold a TempDir, which outlasts their destructor bodies. RunHole
 * waits for a shell command, then reads its two output files back.
 */
#include "support/SceneFixture.h"

#include <sys/wait.h>

#include <cstdlib>

#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/Resources.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    path_ = base / ("hole-test-" + std::to_string(rd()));
    // False means the folder already existed, so another number is drawn rather than sharing it.
    if (fs::create_directories(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

BrokenLibraries::BrokenLibraries(std::initializer_list<const char*> sonames) {
  for (const char* soname : sonames) WriteFile(dir_ / soname, "not a library");
  // Stays disengaged when the variable is unset, so the destructor can tell that from an empty
  // value.
  if (const char* path = std::getenv("LD_LIBRARY_PATH")) previousPath_ = path;
  setenv("LD_LIBRARY_PATH",
         (dir_.path().string() + (previousPath_ ? ":" + *previousPath_ : "")).c_str(), 1);
}

BrokenLibraries::~BrokenLibraries() {
  if (previousPath_)
    setenv("LD_LIBRARY_PATH", previousPath_->c_str(), 1);
  else
    unsetenv("LD_LIBRARY_PATH");
}

ShippedGameData::ShippedGameData() {
  eng::AppPaths::SetDataDir(dir_.path());
  eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  eng::Resources::ClearCache();
  eng::Prefs::OpenDefault(dir_.path());
}

ShippedGameData::~ShippedGameData() {
  // Closed before dir_ is destroyed, which deletes the folder given to OpenDefault.
  eng::Prefs::CloseDefault();
  eng::Resources::ClearCache();
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

HoleRun RunHole(const std::string& flags, const TempDir& scratch) {
  const auto out = scratch / "stdout.txt";
  const auto err = scratch / "stderr.txt";
  const std::string cmd = std::string(HOLE_TEST_BIN_DIR) + "/hole " + flags + " >" + out.string() +
                          " 2>" + err.string();
  const int status = std::system(cmd.c_str());
  // Exit code 3 gives 3; a shell ended by a signal gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace testing_support
