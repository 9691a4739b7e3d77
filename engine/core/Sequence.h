#pragma once

#include <cstdint>
#include <exception>
#include <functional>

#include "engine/core/Coroutine.h"

namespace eng {

// What a suspended sequence waits for.
struct SequenceWait {
  enum class Kind {
    NextFrame,
    GameSeconds,
    RealSeconds,
    Until,
    Flag,
    Child,
    PeriodsUntilFlag,
    FlagWhenWoken
  };
  Kind kind = Kind::NextFrame;
  double until = 0;  // game or real time at which the wait ends
  std::function<bool()> predicate;
  const bool* flag = nullptr;  // what a Flag, PeriodsUntilFlag or FlagWhenWoken wait watches
  float period = 0;            // the seconds of one PeriodsUntilFlag wait
};

// A timed sequence: a C++20 coroutine that awaits NextFrame, WaitSeconds,
// WaitRealSeconds, WaitUntil or another Sequence, and is driven by the scene once
// per frame after Update. Start it through Component::StartSequence.
class Sequence {
 public:
  struct promise_type {
    SequenceWait wait;
    co::coroutine_handle<promise_type> child;
    co::coroutine_handle<promise_type> parent;
    std::exception_ptr error;
    Sequence get_return_object() {
      return Sequence(co::coroutine_handle<promise_type>::from_promise(*this));
    }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = nullptr;
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a sequence runs it as a step of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  void await_suspend(Handle awaiting) noexcept {
    awaiting.promise().wait.kind = SequenceWait::Kind::Child;
    awaiting.promise().child = handle_;
    handle_.promise().parent = awaiting;
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

namespace detail {
// The scene's clocks as seen by awaiters at the moment they suspend.
double CurrentGameTime();
double CurrentRealTime();
}  // namespace detail

namespace detail {
// A timed wait; the predicate is cleared only when there is one, as most sequences
// that wait a frame or some seconds never had one and do so every frame.
inline void SetTimedWait(SequenceWait& w, SequenceWait::Kind kind, double until) noexcept {
  w.kind = kind;
  w.until = until;
  if (w.predicate) w.predicate = nullptr;
}
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    detail::SetTimedWait(h.promise().wait, SequenceWait::Kind::NextFrame, 0);
  }
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    detail::SetTimedWait(h.promise().wait, SequenceWait::Kind::GameSeconds,
                         detail::CurrentGameTime() + seconds);
  }
  void await_resume() const noexcept {}
};

struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    detail::SetTimedWait(h.promise().wait, SequenceWait::Kind::RealSeconds,
                         detail::CurrentRealTime() + seconds);
  }
  void await_resume() const noexcept {}
};

// Await it as a named local (`WaitUntil ready{pred}; co_await ready;`): g++ 12
// destroys the temporaries of a co_await expression twice, which frees a
// predicate's captured strings or pointers twice.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Sequence::Handle h) {
    h.promise().wait = SequenceWait{SequenceWait::Kind::Until, 0, std::move(predicate)};
  }
  void await_resume() const noexcept {}
};

// Waits until `*flag` reads true, with the flag looked at as `kind` says. The flag must
// outlive the wait (a member of the owner).
template <SequenceWait::Kind kind>
struct FlagWait {
  const bool* flag;
  bool await_ready() const noexcept { return *flag; }
  void await_suspend(Sequence::Handle h) const noexcept {
    SequenceWait& w = h.promise().wait;
    detail::SetTimedWait(w, kind, 0);
    w.flag = flag;
  }
  void await_resume() const noexcept {}
};

// Checked at the sequence's turn each frame like WaitUntil, but without a call:
// thousands of dormant objects can wait on a member of theirs for next to nothing.
using WaitForFlag = FlagWait<SequenceWait::Kind::Flag>;

// Waits `seconds` of game time; when they are over and `*flag` reads false, waits as
// long again from there, and so on, going on at the end of the first wait that finds
// the flag set. The same as looping on WaitSeconds until the flag is seen set, to the
// frame, but the turns in between are not taken: a periodic behaviour of an object
// that does nothing while the object is switched off costs nothing meanwhile. The flag
// must outlive the wait (a member of the owner).
struct WaitPeriodsUntilFlag {
  float seconds;
  const bool* flag;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    SequenceWait& w = h.promise().wait;
    detail::SetTimedWait(w, SequenceWait::Kind::PeriodsUntilFlag,
                         detail::CurrentGameTime() + seconds);
    w.flag = flag;
    w.period = seconds;
  }
  void await_resume() const noexcept {}
};

// Like WaitForFlag, but the flag is not looked at in every frame: whoever sets it wakes
// the sequence (SequenceRunner::Wake), which then goes on at its next turn that finds the
// flag set, in the same frame if its turn is still to come. Thousands of dormant objects
// so wait for nothing at all. Every write that sets the flag must be followed by a wake.
using WaitForFlagWhenWoken = FlagWait<SequenceWait::Kind::FlagWhenWoken>;

// Identifies a started sequence; reads as not running once it has finished or stopped.
struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace eng
