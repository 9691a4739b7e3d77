#pragma once

#include <cstdint>
#include <limits>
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
  };
  // What the tick reads first for each entry, beside the entries: a sequence that
  // waits out its seconds, or on a flag that is not set, costs one look here.
  struct Wake {
    double notBefore = -std::numeric_limits<double>::infinity();  // game time
    const bool* flag = nullptr;
  };
  bool Ready(const Sequence::Handle& h, const Entry& e) const;
  Entry* Find(uint64_t id);
  const Entry* Find(uint64_t id) const;
  // Marks a live entry as ended for its owner's count.
  void Retire(Entry& e);
  void Drive(size_t index, bool first);
  void Finish(Entry& e);
  void Compact();

  const Time& time_;
  std::vector<Entry> entries_;
  std::vector<Wake> wakes_;  // one for each entry, in the same order
  uint64_t nextId_ = 1;
  bool ticking_ = false;
  bool dirty_ = false;
};

}  // namespace eng
