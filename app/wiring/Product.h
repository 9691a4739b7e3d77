#pragma once

// What the engine is told about the program it runs: its name in logs, the window and the
// data folder, its package identifier as a phone's store knows it, and where a build run
// from the source tree finds the assets.
namespace product {

inline constexpr const char* kName = "hole";
inline constexpr const char* kDataFolder = "hole";
inline constexpr const char* kPackageIdentifier = "com.larkspur.hole";
inline constexpr const char* kLogFile = "hole.log";
inline constexpr const char* kSourceAssets = HOLE_SOURCE_ASSETS;

}  // namespace product
