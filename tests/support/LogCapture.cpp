/*
 * Captures log messages by attaching a sink to spdlog's default logger for the life of the object.
 * Queries work on a copy of the entries, so logging can go on meanwhile. The logger's sink list
 * itself has no lock, so create and destroy a capture while no other thread logs.
 */
#include "support/LogCapture.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  struct Entry {
    spdlog::level::level_enum level;
    std::string text;
  };

  std::vector<Entry> Entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 protected:
  // The base class already holds mutex_ here, so locking again would deadlock. The payload is only
  // a view, hence the copy into a string.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    entries_.push_back({msg.level, std::string(msg.payload.begin(), msg.payload.end())});
  }
  void flush_() override {}

 private:
  std::vector<Entry> entries_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  spdlog::default_logger()->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
  // The same default logger must still be in place, or the sink is not found and stays attached to
  // the old one.
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::Lines() const {
  std::vector<std::string> lines;
  for (auto& e : sink_->Entries()) lines.push_back(std::move(e.text));
  return lines;
}

bool LogCapture::Contains(std::string_view text) const {
  return Count(text) > 0;
}

size_t LogCapture::Count(std::string_view text) const {
  const auto entries = sink_->Entries();
  return std::count_if(entries.begin(), entries.end(), [&](const Sink::Entry& e) {
    // An empty text is found in every entry, so Count("") gives the number of lines.
    return e.text.find(text) != std::string::npos;
  });
}

size_t LogCapture::CountAt(spdlog::level::level_enum level, std::string_view text) const {
  const auto entries = sink_->Entries();
  return std::count_if(entries.begin(), entries.end(), [&](const Sink::Entry& e) {
    return e.level == level && e.text.find(text) != std::string::npos;
  });
}
