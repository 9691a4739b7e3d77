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
  // Tells a sequence waiting for a flag when woken that its flag may be set.
  void Wake(uint64_t id);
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
  // What the tick reads first for each entry, beside the entries and in the same
  // order: the game time before which it cannot go on (minus infinity when it may at
  // any turn, infinity once it has ended), the flag it waits on if any, the period a
  // wait for periods until a flag starts again with when the flag is not set (NaN for
  // other waits), and its coroutine frame, fetched ahead. Most sequences wait out
  // their seconds, and the tick passes over those that are not due in one tight walk
  // of the times alone.
  std::vector<double> notBefore_;
  std::vector<const bool*> wakeFlag_;
  std::vector<float> wakePeriod_;
  std::vector<const void*> wakeFrame_;
  void SetWake(size_t index, double notBefore, const bool* flag, float period);
  // The first entry from `from` on, below `end`, whose time has come.
  size_t NextDue(size_t from, size_t end, double now) const;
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
  uint64_t nextId_ = 1;
  bool ticking_ = false;
  // While ticking: the entry having its turn and the next one to have it.
  size_t tickAt_ = 0;
  size_t tickNext_ = 0;
  bool dirty_ = false;
  size_t retired_ = 0;  // ended entries not yet cleared out
};

}  // namespace eng
