#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

class Collider;

// Turns the overlaps found after each step, which Bullet may report several
// times per pair, into one Enter, Stay or Exit per pair of colliders.
class TriggerTracker {
 public:
  struct Pair {
    uint64_t key = 0;
    Ref<Collider> a, b;
    bool entered = false;  // Enter was delivered
  };

  static uint64_t Key(uint32_t collider1, uint32_t collider2);

  // Replaces the pair set with this step's overlaps (any order, repeats allowed)
  // and returns the announced pairs that ended.
  std::vector<Pair> Update(std::vector<Pair>& found);
  // The keys of the current pairs, to walk while callbacks change the set.
  std::vector<uint64_t> Keys() const;
  // The current pair with this key, or null.
  Pair* Find(uint64_t key);
  // Takes out every pair of a collider leaving the world; returns the announced ones.
  std::vector<Pair> Remove(uint32_t collider);
  size_t size() const { return pairs_.size(); }

 private:
  std::vector<Pair> pairs_;  // sorted by key
};

}  // namespace eng
