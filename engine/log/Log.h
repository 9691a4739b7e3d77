#pragma once

#include <optional>
#include <string_view>

#include <spdlog/common.h>

namespace eng::log {

// The level for "trace", "debug", "info", "warn", "error" or "off"; nothing for any other text.
std::optional<spdlog::level::level_enum> ParseLevel(std::string_view name);

// Makes a stderr logger at the named level the default logger. Returns false, changing
// nothing, when the name is not a level, so the caller can print its usage.
bool Init(std::string_view levelName);

}  // namespace eng::log
