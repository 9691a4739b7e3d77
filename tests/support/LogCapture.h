#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/common.h>

// Records every line the default logger writes while it lives. Lines hold the message text
// only, without time or level.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const;
  bool Contains(std::string_view text) const;
  // Lines holding text (each line counts once).
  size_t Count(std::string_view text) const;
  // Lines holding text that were written at exactly this level.
  size_t CountAt(spdlog::level::level_enum level, std::string_view text) const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};
