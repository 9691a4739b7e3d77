#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include "engine/physics/RefoundPairCache.h"

namespace physics_test {
namespace {

// Counts what it is asked and refuses pairs with the object marked as refused.
struct CountingFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    ++asked;
    return a->m_clientObject != refused && b->m_clientObject != refused;
  }
  mutable int asked = 0;
  void* refused = nullptr;
};

TEST(RefoundPairCache, PutsOnlyPairsItDoesNotHoldToTheFilter) {
  eng::RefoundPairCache cache;
  CountingFilter filter;
  cache.setOverlapFilterCallback(&filter);
  int objects[3];
  btBroadphaseProxy proxies[3];
  for (int i = 0; i < 3; ++i) {
    proxies[i] = btBroadphaseProxy(btVector3(0, 0, 0), btVector3(1, 1, 1), &objects[i], 1, -1);
    proxies[i].m_uniqueId = i + 1;
  }
  filter.refused = &objects[2];

  btBroadphasePair* held = cache.addOverlappingPair(&proxies[0], &proxies[1]);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(filter.asked, 1);
  // Found again, either way round: the held pair, without asking.
  EXPECT_EQ(cache.addOverlappingPair(&proxies[1], &proxies[0]), held);
  EXPECT_EQ(cache.addOverlappingPair(&proxies[0], &proxies[1]), held);
  EXPECT_EQ(filter.asked, 1);
  // A refused pair is asked about every time and never held.
  EXPECT_EQ(cache.addOverlappingPair(&proxies[0], &proxies[2]), nullptr);
  EXPECT_EQ(cache.addOverlappingPair(&proxies[0], &proxies[2]), nullptr);
  EXPECT_EQ(filter.asked, 3);
  EXPECT_EQ(cache.getNumOverlappingPairs(), 1);
  // Once dropped, a pair is new again.
  cache.removeOverlappingPair(&proxies[0], &proxies[1], nullptr);
  EXPECT_NE(cache.addOverlappingPair(&proxies[0], &proxies[1]), nullptr);
  EXPECT_EQ(filter.asked, 4);
}

}  // namespace
}  // namespace physics_test
