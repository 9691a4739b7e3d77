#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace eng {

class Component;
struct Time;

// Drives every running sequence once per frame in start order.
class SequenceRunner {
 public:
  explicit SequenceRunner(const Time& time) : time_(time) {}
  ~SequenceRunner();
  SequenceRunner(const SequenceRunner&) = delete;
  SequenceRunner& operator=(const SequenceRunner&) = delete;

  SequenceHandle Start(Component* owner, Sequence seq);
  void Stop(uint64_t id);
  void StopAllOf(const Component* owner);
  bool IsRunning(uint64_t id) const;
  void Tick();
  size_t RunningCount() const;

 private:
  // Entries stay in start order, which is also the order of their ids.
  struct Entry {
    uint64_t id;
    Ref<Component> owner;
    const Component* ownerRaw;
    Sequence::Handle root;
    int64_t suspendedFrame;
    bool alive;
    bool running;
    // What the innermost awaiting sequence waits for, copied when it suspends, so a
    // sequence waiting out its seconds is passed over without touching its frame.
    SequenceWait::Kind waitKind = SequenceWait::Kind::NextFrame;
    double waitUntil = 0;
    const bool* waitFlag = nullptr;
  };
  bool Ready(const Sequence::Handle& h, const Entry& e) const;
  // Passed over without touching the sequence's frame.
  bool PassedOver(const Entry& e) const;
  Entry* Find(uint64_t id);
  const Entry* Find(uint64_t id) const;
  // Marks a live entry as ended for its owner's count.
  void Retire(Entry& e);
  void Drive(size_t index, bool first);
  void Finish(Entry& e);
  void Compact();

  const Time& time_;
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  bool ticking_ = false;
  bool dirty_ = false;
};

}  // namespace eng
