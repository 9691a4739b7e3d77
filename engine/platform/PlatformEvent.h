#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Signal.h"

namespace eng {

// A multicast notification of a platform service, carrying the service's arguments.
// Same rules as Signal: raised synchronously on the main thread; a handler added during a
// raise is first called by the next one; a removed handler is never called again.
template <class... Args>
class PlatformEvent {
 public:
  using Handler = std::function<void(Args...)>;

  PlatformEvent() : state_(std::make_shared<State>()) {}
  PlatformEvent(const PlatformEvent&) = delete;
  PlatformEvent& operator=(const PlatformEvent&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    auto entry = std::make_shared<Entry>(Entry{std::move(handler), true});
    state_->entries.push_back(entry);
    std::weak_ptr<State> weakState = state_;
    return Subscription([weakState, entry] {
      entry->alive = false;
      if (auto s = weakState.lock()) s->pendingRemoval = true;
    });
  }

  void Raise(Args... args) {
    auto state = state_;
    if (state->pendingRemoval) {
      std::erase_if(state->entries, [](const auto& e) { return !e->alive; });
      state->pendingRemoval = false;
    }
    const auto snapshot = state->entries;
    for (const auto& e : snapshot)
      if (e->alive) e->handler(args...);
  }

  size_t SubscriberCount() const {
    size_t n = 0;
    for (const auto& e : state_->entries) n += e->alive ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    Handler handler;
    bool alive;
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
    bool pendingRemoval = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace eng
