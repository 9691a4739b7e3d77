#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

// The answer of the analytics SDK's dependency check; only Available means ready.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};
std::string_view ToString(DependencyStatus status);

// The SDK's default application, kept by its user once the SDK is ready.
struct AnalyticsApp {
  std::string name;
};

struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, double> value;
};

// The analytics SDK. The dependency check answers on a worker thread, so every
// operation may be called from any thread.
class Analytics {
 public:
  using DependencyHandler = std::function<void(DependencyStatus)>;

  virtual ~Analytics() = default;

  // Starts the check and returns at once; `onDone` runs later on a worker thread.
  virtual void CheckAndFixDependenciesAsync(DependencyHandler onDone) = 0;
  virtual std::shared_ptr<const AnalyticsApp> DefaultInstance() = 0;
  virtual void SetUserId(const std::string& userId) = 0;

  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameterName,
                        const std::string& parameterValue) = 0;
  virtual void LogEvent(const std::string& name,
                        const std::vector<AnalyticsParameter>& parameters) = 0;

  // The SDK's predefined event and parameter names.
  virtual std::string EventAppOpen() const { return "app_open"; }
  virtual std::string EventLevelStart() const { return "level_start"; }
  virtual std::string EventLevelEnd() const { return "level_end"; }
  virtual std::string ParameterLevelName() const { return "level_name"; }
};

}  // namespace eng
