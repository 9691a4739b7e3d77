#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Analytics.h"

namespace testing_support {

// Records events; the dependency check answers only when the test says so, from a
// real worker thread, as the SDK does.
class FakeAnalytics : public eng::Analytics {
 public:
  struct Event {
    std::string name;
    std::vector<eng::AnalyticsParameter> parameters;
  };

  void CheckAndFixDependenciesAsync(DependencyHandler onDone) override;
  std::shared_ptr<const eng::AnalyticsApp> DefaultInstance() override;
  void SetUserId(const std::string& userId) override;
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::string& parameterName,
                const std::string& parameterValue) override;
  void LogEvent(const std::string& name,
                const std::vector<eng::AnalyticsParameter>& parameters) override;

  // Runs the pending check's handler on a new thread and waits for it to finish.
  void AnswerDependencyCheck(eng::DependencyStatus status);
  bool CheckStarted() const;

  std::vector<Event> Events() const;
  std::string UserId() const;
  // The thread the last dependency handler ran on.
  std::thread::id HandlerThread() const;

 private:
  mutable std::mutex mutex_;
  DependencyHandler pending_;
  bool checkStarted_ = false;
  std::vector<Event> events_;
  std::string userId_;
  std::thread::id handlerThread_;
};

// The text or number value of a parameter, for assertions.
std::string ParameterText(const eng::AnalyticsParameter& p);

}  // namespace testing_support
