/*
 * Keeps the trigger pairs of the latest step sorted by key, so that a new step's overlaps can be
 * merged against them and single pairs found by binary search. The entered mark travels with a
 * pair from step to step, and only marked pairs are returned when they end or their collider is
 * removed.
 */
#include "engine/physics/TriggerTracker.h"

#include <algorithm>

#include "engine/physics/Collider.h"

namespace eng {

namespace {
bool ByKey(const TriggerTracker::Pair& x, const TriggerTracker::Pair& y) {
  return x.key < y.key;
}
}  // namespace

uint64_t TriggerTracker::Key(uint32_t a, uint32_t b) {
  // Ordering the ids makes (7, 3) and (3, 7) the same key, with 3 in the high half.
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

std::vector<TriggerTracker::Pair> TriggerTracker::Update(std::vector<Pair>& found) {
  std::sort(found.begin(), found.end(), ByKey);
  found.erase(std::unique(found.begin(), found.end(),
                          [](const Pair& x, const Pair& y) { return x.key == y.key; }),
              found.end());
  std::vector<Pair> ended;
  // Both lists are sorted: one merge carries the Enter marks over and finds the ends.
  size_t i = 0;
  // With old keys 1 and 4 marked, 2 unmarked, and 2, 4, 5 found, 1 is returned as ended, 4 stays
  // marked and 5 starts unmarked.
  for (Pair& now : found) {
    while (i < pairs_.size() && pairs_[i].key < now.key) {
      if (pairs_[i].entered) ended.push_back(pairs_[i]);
      ++i;
    }
    if (i < pairs_.size() && pairs_[i].key == now.key) now.entered = pairs_[i++].entered;
  }
  for (; i < pairs_.size(); ++i)
    if (pairs_[i].entered) ended.push_back(pairs_[i]);
  pairs_.swap(found);
  return ended;
}

std::vector<uint64_t> TriggerTracker::Keys() const {
  std::vector<uint64_t> keys;
  keys.reserve(pairs_.size());
  for (const Pair& p : pairs_) keys.push_back(p.key);
  return keys;
}

// The pointer holds only until Update or Remove changes the set.
TriggerTracker::Pair* TriggerTracker::Find(uint64_t key) {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                             [](const Pair& p, uint64_t k) { return p.key < k; });
  return it != pairs_.end() && it->key == key ? &*it : nullptr;
}

std::vector<TriggerTracker::Pair> TriggerTracker::Remove(uint32_t collider) {
  std::vector<Pair> removed;
  std::erase_if(pairs_, [&](const Pair& p) {
    const bool involved =
        static_cast<uint32_t>(p.key >> 32) == collider || static_cast<uint32_t>(p.key) == collider;
    if (involved && p.entered) removed.push_back(p);
    return involved;
  });
  return removed;
}

}  // namespace eng
