/*
 * Decides which pairs of Bullet objects may touch and keeps existing pairs in step when those
 * rules change. ShouldCollide tests owner, kind, layer and ignore list in turn. The setters store
 * a rule in filter_ and then update the world, because a stored rule alone leaves pairs already
 * made as they were. Two lookups lead from a collider to its Bullet object and back, which is not
 * one to one: a body's single object can stand for many colliders.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_set>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Component.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeMath.h"

#include "engine/physics/PhysicsWorldInternal.h"

namespace eng {

using namespace physics_internal;

// ---- filtering --------------------------------------------------------------------

bool PhysicsWorld::ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const {
  Rigidbody* ra = BodyOfObject(a);
  Rigidbody* rb = BodyOfObject(b);
  // Two objects without a body both give null here, so the null test keeps them from counting as
  // one body.
  if (ra && ra == rb) return false;
  if (IsTriggerObject(a) || IsTriggerObject(b)) {
    // Overlaps are only reported where a body takes part, as static triggers on
    // static ground would otherwise report forever.
    if (!ra && !rb) return false;
  } else if (!IsDynamicObject(a) && !IsDynamicObject(b)) {
    return false;
  }
  if (!filter_.LayersCollide(LayerOf(a), LayerOf(b))) return false;
  return !filter_.anyIgnored() || !PairIgnored(a, b);
}

// One ignored pair of colliders switches off the whole object pair: bodies with 3 and 2 colliders
// compare up to 6 id pairs, and the first match decides for all 6. Both objects must be linked to
// a collider or a body.
bool PhysicsWorld::PairIgnored(const btCollisionObject* a, const btCollisionObject* b) const {
  Collider* singleA = LinkedCollider(a);
  Collider* singleB = LinkedCollider(b);
  const std::span<Collider* const> ca =
      singleA ? std::span<Collider* const>(&singleA, 1) : LinkedBody(a)->colliders_;
  const std::span<Collider* const> cb =
      singleB ? std::span<Collider* const>(&singleB, 1) : LinkedBody(b)->colliders_;
  for (const Collider* x : ca)
    for (const Collider* y : cb)
      if (filter_.IsIgnored(x->id(), y->id())) return true;
  return false;
}

int PhysicsWorld::LayerOf(const btCollisionObject* o) const {
  if (Rigidbody* rb = LinkedBody(o)) return rb->syncedLayer_;
  if (Collider* c = LinkedCollider(o)) return c->syncedLayer_;
  return -1;
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  if (&a == &b || filter_.IsIgnored(a.id(), b.id()) == ignore) return;
  filter_.SetIgnored(a.id(), b.id(), ignore);
  btCollisionObject* oa = ObjectOf(a);
  btCollisionObject* ob = ObjectOf(b);
  // The rule is already stored by id, so it is kept even when a collider has no object yet.
  // Colliders sharing one object form no pair.
  if (!oa || !ob || oa == ob) return;
  btBroadphaseProxy* pa = oa->getBroadphaseHandle();
  btBroadphaseProxy* pb = ob->getBroadphaseHandle();
  if (!pa || !pb) return;
  btOverlappingPairCache* cache = broadphase_->getOverlappingPairCache();
  // The broadphase asks the filter only when a pair first appears, so an existing
  // pair is dropped here and a restored one is put back if the boxes still meet.
  if (ignore)
    cache->removeOverlappingPair(pa, pb, dispatcher_.get());
  else if (TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax))
    cache->addOverlappingPair(pa, pb);
  // A sleeping body would stay in place after its support stops colliding, so both are woken.
  oa->activate();
  ob->activate();
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  return filter_.IsIgnored(a.id(), b.id());
}

void PhysicsWorld::SetLayerCollision(int layer1, int layer2, bool collide) {
  if (filter_.LayersCollide(layer1, layer2) == collide) return;
  filter_.SetLayerCollision(layer1, layer2, collide);
  RefreshAllProxies();
}

bool PhysicsWorld::GetLayerCollision(int layer1, int layer2) const {
  return filter_.LayersCollide(layer1, layer2);
}

void PhysicsWorld::RefreshAllProxies() {
  btCollisionObjectArray& objects = world_->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    RefreshProxy(objects[i]);
    objects[i]->activate();
  }
}

btCollisionObject* PhysicsWorld::ObjectOf(const Collider& c) const {
  if (c.object_) return c.object_.get();
  return c.attachedRigidbody_ ? c.attachedRigidbody_->body_.get() : nullptr;
}

Collider* PhysicsWorld::ColliderAt(const btCollisionObject* o, int childIndex) const {
  if (Collider* c = LinkedCollider(o)) return c;
  Rigidbody* rb = LinkedBody(o);
  if (!rb || rb->colliders_.empty()) return nullptr;
  // The child index picks a collider only in a compound, so colliders_ must keep the order of its
  // children. With 3 colliders, index 2 gives the third; -1 or 3 falls back to the first.
  if (rb->compound_ && childIndex >= 0 && childIndex < static_cast<int>(rb->colliders_.size()))
    return rb->colliders_[childIndex];
  return rb->colliders_[0];
}

}  // namespace eng
