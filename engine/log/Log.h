#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <spdlog/common.h>

namespace eng::log {

// The level for "trace", "debug", "info", "warn", "error" or "off"; nothing for any other text.
std::optional<spdlog::level::level_enum> ParseLevel(std::string_view name);

// A log file grows to this size, then rolls over, keeping this many older files beside it.
inline constexpr size_t kLogFileBytes = 1024 * 1024;
inline constexpr size_t kLogFilesKept = 3;

// Makes a logger named after the program the default logger, at the named level: it writes
// to stderr and, given a file, to that file too, rolling it over as it grows. Returns false,
// changing nothing, when the name is not a level, so the caller can print its usage. A file
// that cannot be opened leaves the log on stderr alone, with a warning there.
bool Init(std::string_view levelName, std::string_view programName = "game",
          const std::optional<std::filesystem::path>& file = std::nullopt);

}  // namespace eng::log
