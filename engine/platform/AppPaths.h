#pragma once

#include <filesystem>
#include <string>

namespace eng {

// Where the program keeps what must outlive a run: preferences, settings, analytics lines.
class AppPaths {
 public:
  // The program's folder name under the per-user data folder ("game" until set); the
  // program sets it before the first DataDir call.
  static void SetAppFolder(const std::string& name);
  static std::string AppFolder();
  // Overrides the per-user folder (the --data flag). Takes effect for later DataDir calls.
  static void SetDataDir(const std::filesystem::path& dir);
  // The data folder, created on first use: the folder given to SetDataDir, else
  // $XDG_DATA_HOME/<app folder>, else $HOME/.local/share/<app folder>.
  static std::filesystem::path DataDir();
  // DataDir as text without a trailing separator, for callers that append "/setting.txt".
  static std::string PersistentDataPath();
  // Tells the platform that files in the data folder changed. A browser keeps the folder
  // in memory and copies it to its own storage from here; a desktop has nothing to do.
  static void DataWritten();
  // The per-user folder the environment names, without creating it.
  static std::filesystem::path UserDataDir();
};

}  // namespace eng
