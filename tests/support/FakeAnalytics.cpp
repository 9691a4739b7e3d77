/*
 * Keeps analytics calls in memory and lets the test decide when the dependency check completes.
 * The check's handler is stored by CheckAndFixDependenciesAsync and run later by
 * AnswerDependencyCheck on a worker thread. One mutex guards the recorded state because that
 * handler may log from the worker, and the getters return copies taken under it.
 */
#include "support/FakeAnalytics.h"

#include <sstream>

namespace testing_support {

void FakeAnalytics::CheckAndFixDependenciesAsync(DependencyHandler onDone) {
  std::lock_guard lock(mutex_);
  // A second check before the answer replaces the first handler, which then never runs.
  pending_ = std::move(onDone);
  checkStarted_ = true;
}

std::shared_ptr<const eng::AnalyticsApp> FakeAnalytics::DefaultInstance() {
  static const auto app = std::make_shared<eng::AnalyticsApp>(eng::AnalyticsApp{"fake-app"});
  return app;
}

void FakeAnalytics::SetUserId(const std::string& userId) {
  std::lock_guard lock(mutex_);
  userId_ = userId;
}

void FakeAnalytics::LogEvent(const std::string& name) {
  LogEvent(name, {});
}

void FakeAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                             const std::string& parameterValue) {
  LogEvent(name, {eng::AnalyticsParameter{parameterName, parameterValue}});
}

void FakeAnalytics::LogEvent(const std::string& name,
                             const std::vector<eng::AnalyticsParameter>& parameters) {
  std::lock_guard lock(mutex_);
  events_.push_back(Event{name, parameters});
}

void FakeAnalytics::AnswerDependencyCheck(eng::DependencyStatus status) {
  DependencyHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = std::move(pending_);
    // A moved-from handler need not be empty, so it is cleared by hand; a second answer without a
    // new check then does nothing.
    pending_ = nullptr;
  }
  if (!handler) return;
  std::thread worker([this, handler = std::move(handler), status] {
    {
      std::lock_guard lock(mutex_);
      handlerThread_ = std::this_thread::get_id();
    }
    // Called without the lock, since a handler that calls LogEvent or SetUserId takes this
    // non-recursive mutex itself.
    handler(status);
  });
  worker.join();
}

bool FakeAnalytics::CheckStarted() const {
  std::lock_guard lock(mutex_);
  return checkStarted_;
}

std::vector<FakeAnalytics::Event> FakeAnalytics::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::string FakeAnalytics::UserId() const {
  std::lock_guard lock(mutex_);
  return userId_;
}

std::thread::id FakeAnalytics::HandlerThread() const {
  std::lock_guard lock(mutex_);
  return handlerThread_;
}

std::string ParameterText(const eng::AnalyticsParameter& p) {
  if (const auto* text = std::get_if<std::string>(&p.value)) return *text;
  std::ostringstream out;
  // Default stream formatting keeps six significant digits: 2.0 gives "2" and 0.1234567 gives
  // "0.123457".
  out << std::get<double>(p.value);
  return out.str();
}

}  // namespace testing_support
