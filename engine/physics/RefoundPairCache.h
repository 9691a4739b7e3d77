#pragma once

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace eng {

// Bullet's pair cache, except that a pair the broadphase finds again while it is still
// held is handed back at once. Bullet asks the filter first, and a body whose box moves
// on meets everything around it again every few steps: the filter's answer for a held
// pair cannot change what the cache holds, and asking it reads both objects.
class RefoundPairCache : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0,
                                       btBroadphaseProxy* proxy1) override;
};

}  // namespace eng
