/*
 * Looks a pair up first, and leaves only new ones to Bullet's insertion.
 */
#include "engine/physics/RefoundPairCache.h"

namespace eng {

btBroadphasePair* RefoundPairCache::addOverlappingPair(btBroadphaseProxy* proxy0,
                                                       btBroadphaseProxy* proxy1) {
  if (btBroadphasePair* held = findPair(proxy0, proxy1)) return held;
  // Returns null when the filter refuses the pair.
  return btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
}

}  // namespace eng
