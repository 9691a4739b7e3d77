#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "engine/platform/Analytics.h"

namespace eng {

// A stand-in for the analytics SDK on a desktop: the dependency check answers
// Available from a worker thread after a short delay, and every event is appended
// as one JSON line to "analytics.jsonl" in the data directory.
class AnalyticsDesktop : public Analytics {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit AnalyticsDesktop(std::filesystem::path dataDir,
                            std::chrono::milliseconds checkDelay = std::chrono::milliseconds(50));
  ~AnalyticsDesktop() override;

  void CheckAndFixDependenciesAsync(DependencyHandler onDone) override;
  std::shared_ptr<const AnalyticsApp> DefaultInstance() override;
  void SetUserId(const std::string& userId) override;

  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::string& parameterName,
                const std::string& parameterValue) override;
  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override;

  const std::filesystem::path& File() const { return file_; }

 private:
  void Append(const std::string& name, const std::vector<AnalyticsParameter>& parameters);
  void JoinWorker();

  std::filesystem::path file_;
  std::chrono::milliseconds checkDelay_;
  std::mutex mutex_;
  std::ofstream out_;
  bool openFailed_ = false;
  std::string userId_;
  std::shared_ptr<const AnalyticsApp> app_ =
      std::make_shared<AnalyticsApp>(AnalyticsApp{"[DEFAULT]"});
  // Ending the stand-in ends its pretended wait at once: a short run need not sit
  // out the delay before it can quit.
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace eng
