/*
 * Answers the dependency check after a delay and appends events to a file as lines of JSON. The
 * LogEvent overloads all end in Append, which opens the file on first use and flushes after each
 * line. mutex_ guards the user id, the stream and stopping_, since callers may be on different
 * threads. The destructor sets stopping_ and wakes the worker, which ends a wait still under way
 * without calling the handler.
 */
#include "engine/platform/AnalyticsDesktop.h"

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <memory>
#endif

namespace eng {

AnalyticsDesktop::AnalyticsDesktop(std::filesystem::path dataDir,
                                   std::chrono::milliseconds checkDelay)
    : file_(std::move(dataDir) / kFileName), checkDelay_(checkDelay) {}

AnalyticsDesktop::~AnalyticsDesktop() {
  {
    // Setting the flag under the mutex keeps the worker from testing it, finding it false and then
    // sleeping through the notification.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  JoinWorker();
}

void AnalyticsDesktop::JoinWorker() {
  if (!worker_.joinable()) return;
  // The handler may hold the last reference to this object and end it on the worker.
  if (worker_.get_id() == std::this_thread::get_id())
    worker_.detach();
  else
    worker_.join();
}

void AnalyticsDesktop::CheckAndFixDependenciesAsync(DependencyHandler onDone) {
#ifdef __EMSCRIPTEN__
  // A page has no threads to spare: the answer comes from the browser's timer, between
  // frames, as a real SDK's would.
  auto* handler = new DependencyHandler(std::move(onDone));
  emscripten_async_call(
      [](void* arg) {
        // Takes ownership of the heap copy, so it is freed even if the handler throws.
        std::unique_ptr<DependencyHandler> h(static_cast<DependencyHandler*>(arg));
        (*h)(DependencyStatus::Available);
      },
      handler, static_cast<int>(checkDelay_.count()));
#else
  // Assigning to a std::thread that is still joinable ends the program, so a second check first
  // waits for the previous one.
  JoinWorker();
  worker_ = std::thread([this, onDone = std::move(onDone)] {
    {
      std::unique_lock lock(mutex_);
      // True only when stopping_ is set; the predicate also sends a spurious wake-up back to
      // waiting.
      if (stop_.wait_for(lock, checkDelay_, [this] { return stopping_; })) return;
    }
    // Nothing of this object is touched from here: the handler may end it.
    onDone(DependencyStatus::Available);
  });
#endif
}

std::shared_ptr<const AnalyticsApp> AnalyticsDesktop::DefaultInstance() {
  std::lock_guard lock(mutex_);
  return app_;
}

void AnalyticsDesktop::SetUserId(const std::string& userId) {
  std::lock_guard lock(mutex_);
  userId_ = userId;
}

void AnalyticsDesktop::LogEvent(const std::string& name) {
  Append(name, {});
}

void AnalyticsDesktop::LogEvent(const std::string& name, const std::string& parameterName,
                                const std::string& parameterValue) {
  Append(name, {AnalyticsParameter{parameterName, parameterValue}});
}

void AnalyticsDesktop::LogEvent(const std::string& name,
                                const std::vector<AnalyticsParameter>& parameters) {
  Append(name, parameters);
}

void AnalyticsDesktop::Append(const std::string& name,
                              const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::ordered_json line;
  line["event"] = name;
  auto& params = line["parameters"] = nlohmann::ordered_json::object();
  // Each value keeps its type, text or number; a repeated parameter name overwrites the earlier
  // value.
  for (const auto& p : parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);

  std::lock_guard lock(mutex_);
  line["userId"] = userId_;
  if (!out_.is_open() && !openFailed_) {
    out_.open(file_, std::ios::app | std::ios::binary);
    // A failed open is final: it is logged once, and later events are dropped without another try.
    openFailed_ = !out_.is_open();
    if (openFailed_)
      spdlog::error("analytics (desktop): cannot open {}; events are dropped", file_.string());
  }
  if (openFailed_) return;
  // Invalid UTF-8 is replaced in the output, where the default handler would throw.
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out_.flush();
}

}  // namespace eng
