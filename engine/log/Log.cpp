#include "engine/log/Log.h"

#include <array>
#include <memory>
#include <utility>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace eng::log {

std::optional<spdlog::level::level_enum> ParseLevel(std::string_view name) {
  using spdlog::level::level_enum;
  static constexpr std::array<std::pair<std::string_view, level_enum>, 6> kLevels{{
      {"trace", level_enum::trace},
      {"debug", level_enum::debug},
      {"info", level_enum::info},
      {"warn", level_enum::warn},
      {"error", level_enum::err},
      {"off", level_enum::off},
  }};
  for (const auto& [levelName, level] : kLevels)
    if (levelName == name) return level;
  return std::nullopt;
}

bool Init(std::string_view levelName) {
  const auto level = ParseLevel(levelName);
  if (!level) return false;
  // stdout may carry the run's JSON report, so every log line goes to stderr.
  auto logger = std::make_shared<spdlog::logger>(
      "hole", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
  logger->set_level(*level);
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(std::move(logger));
  return true;
}

}  // namespace eng::log
