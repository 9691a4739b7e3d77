#include "engine/core/SequenceRunner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace eng {

namespace {
constexpr double kAnyTurn = -std::numeric_limits<double>::infinity();
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr float kNoPeriod = std::numeric_limits<float>::quiet_NaN();
// Ended entries are cleared out once they are this share (1 in n) of all.
constexpr size_t kEndedShare = 8;
}  // namespace

SequenceRunner::~SequenceRunner() {
  for (Entry& e : entries_)
    if (e.root) e.root.destroy();
}

SequenceHandle SequenceRunner::Start(Component* owner, Sequence seq) {
  if (!seq.valid()) return {};
  Entry e{nextId_++, Ref<Component>(owner), owner, seq.Release(), time_.frameCount, true, false};
  const uint64_t id = e.id;
  if (owner && owner->liveSequences_++ == 0) owner->firstSequenceId_ = id;
  entries_.push_back(std::move(e));
  notBefore_.push_back(kAnyTurn);
  wakeFlag_.push_back(nullptr);
  wakePeriod_.push_back(kNoPeriod);
  wakeFrame_.push_back(entries_.back().root.address());
  // Runs at once up to its first wait, like any call made from the starter.
  Drive(entries_.size() - 1, true);
  return IsRunning(id) ? SequenceHandle{id} : SequenceHandle{};
}

SequenceRunner::Entry* SequenceRunner::Find(uint64_t id) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& e, uint64_t key) { return e.id < key; });
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

const SequenceRunner::Entry* SequenceRunner::Find(uint64_t id) const {
  return const_cast<SequenceRunner*>(this)->Find(id);
}

bool SequenceRunner::IsRunning(uint64_t id) const {
  const Entry* e = id == 0 ? nullptr : Find(id);
  return e && e->alive;
}

void SequenceRunner::Wake(uint64_t id) {
  const Entry* e = id == 0 ? nullptr : Find(id);
  if (!e || !e->alive) return;
  const size_t index = static_cast<size_t>(e - entries_.data());
  // Only a sequence asleep on its flag: infinite time, yet a flag.
  if (!wakeFlag_[index] || notBefore_[index] != kNever) return;
  notBefore_[index] = kAnyTurn;
  // Its turn may still be to come in this tick, before the one found next.
  if (ticking_ && index > tickAt_ && index < tickNext_) tickNext_ = index;
}

size_t SequenceRunner::RunningCount() const {
  size_t n = 0;
  for (const Entry& e : entries_) n += e.alive ? 1 : 0;
  return n;
}

void SequenceRunner::Stop(uint64_t id) {
  if (Entry* e = Find(id); e && e->alive) Finish(*e);
}

void SequenceRunner::StopAllOf(const Component* owner) {
  // Most components own no sequence: colliders, bodies and renderers by the thousand
  // are switched off with every stage.
  if (owner && owner->liveSequences_ == 0) return;
  // A whole stage torn down stops thousands of owners one after the other: each search
  // starts at its owner's first live sequence instead of at the oldest of all.
  size_t i = 0;
  if (owner) {
    const uint64_t first = owner->firstSequenceId_;
    i = static_cast<size_t>(
        std::lower_bound(entries_.begin(), entries_.end(), first,
                         [](const Entry& e, uint64_t key) { return e.id < key; }) -
        entries_.begin());
  }
  for (; i < entries_.size(); ++i) {
    if (!entries_[i].alive || entries_[i].ownerRaw != owner) continue;
    Finish(entries_[i]);
    if (owner && owner->liveSequences_ == 0) return;
  }
}

void SequenceRunner::Retire(Entry& e) {
  e.alive = false;
  ++retired_;
  // Never looked at again, and what its flag wait watched may go with its owner.
  SetWake(static_cast<size_t>(&e - entries_.data()), kNever, nullptr, kNoPeriod);
  if (Component* owner = e.owner.Get(); owner && owner->liveSequences_ > 0) --owner->liveSequences_;
}

void SequenceRunner::Finish(Entry& e) {
  Retire(e);
  dirty_ = true;
  // A sequence that stops itself is still on the stack: its frame is freed once it suspends.
  if (!e.running && e.root) {
    e.root.destroy();
    e.root = nullptr;
  }
}

bool SequenceRunner::Ready(const Sequence::Handle& h, const Entry& e) const {
  if (time_.frameCount <= e.suspendedFrame) return false;
  const SequenceWait& w = h.promise().wait;
  switch (w.kind) {
    case SequenceWait::Kind::NextFrame:
      return true;
    case SequenceWait::Kind::GameSeconds:
      return time_.time >= w.until;
    case SequenceWait::Kind::RealSeconds:
      return time_.realtimeSinceStartup() >= w.until;
    case SequenceWait::Kind::Until:
      return !w.predicate || w.predicate();
    case SequenceWait::Kind::Flag:
      return *w.flag;
    // The tick keeps the time of this wait, starting its periods again without it.
    case SequenceWait::Kind::PeriodsUntilFlag:
    case SequenceWait::Kind::FlagWhenWoken:
      return *w.flag;
    case SequenceWait::Kind::Child:
      return false;
  }
  return false;
}

void SequenceRunner::Drive(size_t index, bool first) {
  Entry& e = entries_[index];
  Sequence::Handle h = e.root;
  while (h.promise().wait.kind == SequenceWait::Kind::Child && h.promise().child &&
         !h.promise().child.done())
    h = h.promise().child;
  if (!first && !Ready(h, e)) return;

  e.running = true;
  bool failed = false;
  h.resume();
  for (;;) {
    if (auto err = h.promise().error) {
      h.promise().error = nullptr;
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& ex) {
        spdlog::error("sequence stopped by an exception: {}", ex.what());
      } catch (...) {
        spdlog::error("sequence stopped by an unknown exception");
      }
      failed = true;
      break;
    }
    if (h.done()) {
      if (h == e.root) break;
      Sequence::Handle parent = h.promise().parent;
      parent.promise().child = nullptr;
      parent.promise().wait.kind = SequenceWait::Kind::NextFrame;
      h = parent;
      h.resume();
      continue;
    }
    if (h.promise().wait.kind == SequenceWait::Kind::Child) {
      h = h.promise().child;
      h.resume();
      continue;
    }
    break;
  }
  // The vector may have grown while the sequence ran, but entries never move
  // while any sequence runs (compaction waits for the end of the tick), so the
  // index still names this entry.
  Entry& cur = entries_[index];
  cur.running = false;
  cur.suspendedFrame = time_.frameCount;
  // What the innermost awaiting sequence waits for is copied when it suspends, so it
  // is passed over without its frame being touched.
  if (cur.alive && !cur.root.done() && !failed) {
    const SequenceWait& w = h.promise().wait;
    using Kind = SequenceWait::Kind;
    const bool periods = w.kind == Kind::PeriodsUntilFlag;
    const bool asleep = w.kind == Kind::FlagWhenWoken;
    const double notBefore = w.kind == Kind::GameSeconds || periods ? w.until
                             : asleep                               ? kNever
                                                                    : kAnyTurn;
    SetWake(index, notBefore, w.kind == Kind::Flag || periods || asleep ? w.flag : nullptr,
            periods ? w.period : kNoPeriod);
  }
  if (!cur.alive || cur.root.done() || failed) {
    if (cur.alive) Retire(cur);
    cur.root.destroy();
    cur.root = nullptr;
    dirty_ = true;
  }
}

void SequenceRunner::SetWake(size_t index, double notBefore, const bool* flag, float period) {
  notBefore_[index] = notBefore;
  wakeFlag_[index] = flag;
  wakePeriod_[index] = period;
}

size_t SequenceRunner::NextDue(size_t from, size_t end, double now) const {
  const double* notBefore = notBefore_.data();
  while (from < end && now < notBefore[from]) ++from;
  return from;
}

void SequenceRunner::Tick() {
  ticking_ = true;
  const double now = time_.time;
  // Sequences started during this tick wait for the next frame. Only a running
  // sequence changes what an entry waits for: its own, one it stops (which then waits
  // for nothing more) or one it wakes (which Wake puts next if its turn is to come),
  // so the next due entry can be found before this one runs.
  const size_t count = entries_.size();
  tickAt_ = NextDue(0, count, now);
  while (tickAt_ < count) {
    const size_t i = tickAt_;
    tickNext_ = NextDue(i + 1, count, now);
    // Thousands of sequences belong to objects spread over memory, and each one looked
    // at costs a cache miss or two. Fetching the next one while this one runs lets the
    // misses overlap; a prefetch never faults, so a stale pointer is harmless.
    if (const size_t next = tickNext_; next < count) {
      if (const bool* flag = wakeFlag_[next]) {
        __builtin_prefetch(flag);
      } else {
        __builtin_prefetch(&entries_[next]);
        __builtin_prefetch(wakeFrame_[next]);
      }
    }
    if (!(now < notBefore_[i])) {
      const bool* flag = wakeFlag_[i];
      if (!flag || *flag) {
        const Entry& e = entries_[i];
        if (e.alive && !e.running) Drive(i, false);
      } else if (const float period = wakePeriod_[i]; !std::isnan(period)) {
        // What the sequence would do at this turn: wait another period from now.
        notBefore_[i] = now + period;
      }
    }
    tickAt_ = tickNext_;
  }
  ticking_ = false;
  Compact();
}

void SequenceRunner::Compact() {
  // An ended entry waits for nothing and is passed over in the walk of wake times, so
  // the thousands of entries are moved up only once many have ended, not for each one.
  if (!dirty_ || ticking_ || retired_ * kEndedShare < entries_.size()) return;
  size_t kept = 0;
  retired_ = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].alive && !entries_[i].running) continue;
    if (!entries_[i].alive) ++retired_;
    if (kept != i) {
      entries_[kept] = std::move(entries_[i]);
      notBefore_[kept] = notBefore_[i];
      wakeFlag_[kept] = wakeFlag_[i];
      wakePeriod_[kept] = wakePeriod_[i];
      wakeFrame_[kept] = wakeFrame_[i];
    }
    ++kept;
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
  notBefore_.resize(kept);
  wakeFlag_.resize(kept);
  wakePeriod_.resize(kept);
  wakeFrame_.resize(kept);
  dirty_ = false;
}

}  // namespace eng
