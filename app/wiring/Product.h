#pragma once

// What the engine is told about the program it runs: its name in logs and the data folder,
// and its package identifier as a phone's store knows it.
namespace product {

inline constexpr const char* kName = "hole";
inline constexpr const char* kDataFolder = "hole";
inline constexpr const char* kPackageIdentifier = "com.larkspur.hole";
inline constexpr const char* kLogFile = "hole.log";

}  // namespace product
