#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

// Which colliders may meet: a symmetric matrix over the 32 layers and a set of
// collider pairs told to ignore each other.
class CollisionFilter {
 public:
  static constexpr int kLayerCount = 32;

  CollisionFilter();

  void SetLayerCollision(int layer1, int layer2, bool collide);
  bool LayersCollide(int layer1, int layer2) const;

  void SetIgnored(uint32_t collider1, uint32_t collider2, bool ignore);
  bool IsIgnored(uint32_t collider1, uint32_t collider2) const;
  bool anyIgnored() const { return !ignored_.empty(); }
  // Drops every pair of a collider that no longer exists.
  void Forget(uint32_t collider);

 private:
  static uint64_t Key(uint32_t a, uint32_t b);

  std::array<uint32_t, kLayerCount> layerMasks_;
  std::unordered_set<uint64_t> ignored_;
  std::unordered_map<uint32_t, std::vector<uint32_t>> partners_;
};

}  // namespace eng
