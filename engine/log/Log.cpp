/*
 * Turns a level name into a spdlog level and builds the default logger from it. Init settles the
 * level before it creates anything, gathers the sinks, installs the logger, and only then reports
 * a log file that failed to open, so that the warning goes through the new logger.
 */
#include "engine/log/Log.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <spdlog/sinks/rotating_file_sink.h>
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
  // The match is exact, case included: "Info" and "warning" both yield nothing.
  for (const auto& [levelName, level] : kLevels)
    if (levelName == name) return level;
  return std::nullopt;
}

bool Init(std::string_view levelName, std::string_view programName,
          const std::optional<std::filesystem::path>& file) {
  const auto level = ParseLevel(levelName);
  if (!level) return false;
  // stdout may carry the run's JSON report, so every log line goes to stderr.
  std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_color_sink_mt>()};
  std::string fileProblem;
  if (file) {
    try {
      sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
          file->string(), kLogFileBytes, kLogFilesKept));
    } catch (const spdlog::spdlog_ex& e) {
      fileProblem = e.what();
    }
  }
  auto logger =
      std::make_shared<spdlog::logger>(std::string(programName), sinks.begin(), sinks.end());
  logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
  logger->set_level(*level);
  // Lines below warn may wait in a buffer until a line at warn or above flushes them.
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(std::move(logger));
  // At level "error" or "off" the logger filters out this warning too.
  if (!fileProblem.empty())
    spdlog::warn("The log stays on stderr only: {} cannot be written ({})", file->string(),
                 fileProblem);
  return true;
}

}  // namespace eng::log
