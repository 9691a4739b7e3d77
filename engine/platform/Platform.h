#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

namespace eng {

class AdMediation;
class Analytics;
class Attribution;
class SocialSdk;

// A service with work to hand to the main thread; polled once per frame.
class PolledService {
 public:
  virtual ~PolledService() = default;
  virtual void Poll() = 0;
};

// The platform services of this run, by interface. The program installs the desktop
// implementations at start-up; tests install fakes. A service that is also a
// PolledService is polled each frame by the scene's PlatformPump.
class Platform {
 public:
  template <class T>
  static void Install(std::shared_ptr<T> service) {
    std::lock_guard lock(Mutex());
    const std::type_index key(typeid(T));
    Polled().erase(key);
    if (auto polled = std::dynamic_pointer_cast<PolledService>(service)) Polled()[key] = polled;
    Services()[key] = std::move(service);
  }

  // The installed service, or null.
  template <class T>
  static std::shared_ptr<T> Find() {
    std::lock_guard lock(Mutex());
    auto it = Services().find(std::type_index(typeid(T)));
    return it == Services().end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  // Removes every service (tests, shutdown).
  static void Clear();
  static void Poll();

  // The installed service, or one that never becomes ready (logged once), so callers
  // need no null checks.
  static std::shared_ptr<AdMediation> Ads();
  static std::shared_ptr<Analytics> AnalyticsSdk();
  static std::shared_ptr<SocialSdk> Social();
  static std::shared_ptr<Attribution> AttributionSdk();

 private:
  static std::mutex& Mutex();
  static std::map<std::type_index, std::shared_ptr<void>>& Services();
  static std::map<std::type_index, std::shared_ptr<PolledService>>& Polled();
};

}  // namespace eng
