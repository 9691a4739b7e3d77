#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace eng {

// Unsubscribes when released. Movable, not copyable.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> release) : release_(std::move(release)) {}
  Subscription(Subscription&& o) noexcept : release_(std::move(o.release_)) {
    o.release_ = nullptr;
  }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Release();
      release_ = std::move(o.release_);
      o.release_ = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Release(); }

  void Release() {
    if (release_) {
      auto r = std::move(release_);
      release_ = nullptr;
      r();
    }
  }
  bool Active() const { return static_cast<bool>(release_); }

 private:
  std::function<void()> release_;
};

// A multicast notification, raised synchronously. Handlers added during a raise
// are first called by the next raise. A handler removed during a raise is not
// called again, not even later in the same raise: its owner may already be gone.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : state_(std::make_shared<State>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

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
    // Keep the state alive even if a handler destroys the event's owner.
    auto state = state_;
    if (state->pendingRemoval) {
      std::erase_if(state->entries, [](const auto& e) { return !e->alive; });
      state->pendingRemoval = false;
    }
    const auto snapshot = state->entries;
    for (const auto& e : snapshot)
      if (e->alive) e->handler(args...);
  }

  bool HasSubscribers() const { return SubscriberCount() > 0; }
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

// The game's notifications carry no arguments.
using Signal = Event<>;

}  // namespace eng
