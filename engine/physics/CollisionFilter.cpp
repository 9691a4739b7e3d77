/*
 * Answers whether two layers or two colliders may meet. Layers use one 32-bit mask each, written
 * on both sides so that the order of arguments does not matter. Ignored pairs sit in ignored_
 * under one key, while partners_ lists them per collider, so Forget need not scan the whole set.
 */
#include "engine/physics/CollisionFilter.h"

#include <algorithm>

namespace eng {

CollisionFilter::CollisionFilter() {
  layerMasks_.fill(0xFFFFFFFFu);
}

namespace {
bool ValidLayer(int layer) {
  return layer >= 0 && layer < CollisionFilter::kLayerCount;
}
}  // namespace

void CollisionFilter::SetLayerCollision(int layer1, int layer2, bool collide) {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return;
  // Switching off layers 3 and 5 clears bit 5 in mask 3 and bit 3 in mask 5.
  const uint32_t bit1 = 1u << layer1;
  const uint32_t bit2 = 1u << layer2;
  if (collide) {
    layerMasks_[layer1] |= bit2;
    layerMasks_[layer2] |= bit1;
  } else {
    layerMasks_[layer1] &= ~bit2;
    layerMasks_[layer2] &= ~bit1;
  }
}

bool CollisionFilter::LayersCollide(int layer1, int layer2) const {
  // A layer out of range has no mask and collides with everything.
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return true;
  return (layerMasks_[layer1] >> layer2) & 1u;
}

uint64_t CollisionFilter::Key(uint32_t a, uint32_t b) {
  // Key(7, 2) and Key(2, 7) both put 2 in the high half and 7 in the low.
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

void CollisionFilter::SetIgnored(uint32_t collider1, uint32_t collider2, bool ignore) {
  const uint64_t key = Key(collider1, collider2);
  if (ignore) {
    // A repeated call must not list the partners twice.
    if (!ignored_.insert(key).second) return;
    partners_[collider1].push_back(collider2);
    partners_[collider2].push_back(collider1);
    return;
  }
  if (ignored_.erase(key) == 0) return;
  std::erase(partners_[collider1], collider2);
  std::erase(partners_[collider2], collider1);
}

bool CollisionFilter::IsIgnored(uint32_t collider1, uint32_t collider2) const {
  return ignored_.count(Key(collider1, collider2)) != 0;
}

void CollisionFilter::Forget(uint32_t collider) {
  auto it = partners_.find(collider);
  if (it == partners_.end()) return;
  // Moved out first, so that the erasing below cannot touch the list being walked.
  const std::vector<uint32_t> partners = std::move(it->second);
  partners_.erase(it);
  for (uint32_t other : partners) {
    ignored_.erase(Key(collider, other));
    auto o = partners_.find(other);
    if (o != partners_.end()) std::erase(o->second, collider);
  }
}

}  // namespace eng
