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
  Subscription(Subscription&& o) noexcept : release_(std::move(o.release_)) { o.release_ = nullptr; }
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

// A multicast notification without arguments, raised synchronously.
// Handlers added during a raise are first called by the next raise. A handler
// removed during a raise is not called again, not even later in the same raise:
// its owner may already be gone.
class Signal {
 public:
  Signal() : state_(std::make_shared<State>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Subscription Subscribe(std::function<void()> handler) {
    auto entry = std::make_shared<Entry>(Entry{std::move(handler), true});
    state_->entries.push_back(entry);
    std::weak_ptr<State> weakState = state_;
    return Subscription([weakState, entry] {
      entry->alive = false;
      if (auto s = weakState.lock()) s->pendingRemoval = true;
    });
  }

  void Raise() {
    // Keep the state alive even if a handler destroys the signal's owner.
    auto state = state_;
    Prune(*state);
    const auto snapshot = state->entries;
    for (const auto& e : snapshot) {
      if (e->alive) e->handler();
    }
  }

  bool HasSubscribers() const {
    for (const auto& e : state_->entries)
      if (e->alive) return true;
    return false;
  }
  size_t SubscriberCount() const {
    size_t n = 0;
    for (const auto& e : state_->entries) n += e->alive ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    std::function<void()> handler;
    bool alive;
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
    bool pendingRemoval = false;
  };
  static void Prune(State& s) {
    if (!s.pendingRemoval) return;
    std::erase_if(s.entries, [](const auto& e) { return !e->alive; });
    s.pendingRemoval = false;
  }
  std::shared_ptr<State> state_;
};

}  // namespace eng
