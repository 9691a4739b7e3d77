#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/net/Http.h"

namespace eng {
class SceneManager;
}

namespace Larkspur {

class Accessor;
class Identifier;
class Referrer;

// The publisher's in-house reporting library: it owns the custom user id and, once the
// first scene has loaded, reports the day's access when the device identifiers and the
// install referrer are both ready. It lives outside every scene, as static state.
class Tidemark {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  struct Options {
    Clock clock = [] { return std::chrono::system_clock::now(); };
    eng::HttpOptions http{std::chrono::seconds(10), std::chrono::seconds(20)};
  };
  // How long the end of a run waits for a report still in flight.
  static constexpr double kShutdownDrainSeconds = 3.0;

  // The custom user id; starts the library first if it has not started yet.
  static std::string CustomUserID();
  // The start once the first scene has loaded. A library already started by an early
  // CustomUserID is not started a second time.
  static void AfterSceneLoad();
  // Runs AfterSceneLoad when `scenes` has loaded its first scene.
  static void StartAfterFirstScene(eng::SceneManager& scenes);
  // The end of the run: a report in flight gets up to `drainSeconds` to arrive (so a
  // delivered report is recorded), then the library forgets its state.
  static void Shutdown(double drainSeconds = kShutdownDrainSeconds);
  // A post of the access report has been sent and has not completed yet.
  static bool ReportInFlight();

  static void Configure(Options options);
  static const Options& options() { return options_; }
  static std::chrono::system_clock::time_point Now() { return options_.clock(); }

 private:
  static void initialize();
  static void OnIdentifierReady() { TryToSetAccessReady(); }
  static void OnReferrerReady() { TryToSetAccessReady(); }
  static void TryToSetAccessReady();
  static bool IsReadyToAccess();
  static void OnAccessReady();

  static inline std::shared_ptr<Identifier> identifier;
  static inline std::shared_ptr<Referrer> referrer;
  static inline std::shared_ptr<Accessor> accessor;
  static inline eng::Subscription afterFirstScene_;
  static Options options_;
};

}  // namespace Larkspur
