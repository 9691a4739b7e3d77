/*
 * Turns Bullet's contacts into enter, stay and exit calls on components. DispatchTriggers collects
 * the touching pairs, has triggers_ compare them with those it held, delivers exits for the ended
 * ones and then enter or stay for the rest. Both colliders of a pair are told, the lower id first.
 * A callback may destroy objects, so colliders and components are held through Ref and checked
 * again before each call.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_set>
#include <utility>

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

// ---- triggers ---------------------------------------------------------------------

void PhysicsWorld::CollectTriggerPairs(std::vector<TriggerTracker::Pair>& found) const {
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    if (!IsTriggerObject(a) && !IsTriggerObject(b)) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& cp = m->getContactPoint(j);
      // Bullet keeps points that are close but still apart; a positive distance is such a gap, not
      // an overlap.
      if (cp.getDistance() > 0) continue;
      Collider* ca = ColliderAt(a, cp.m_index0);
      Collider* cb = ColliderAt(b, cp.m_index1);
      if (!ca || !cb) break;
      // The collider made first hears of a pair first, whichever way round Bullet
      // holds the two.
      if (ca->id() > cb->id()) std::swap(ca, cb);
      found.push_back({TriggerTracker::Key(ca->id(), cb->id()), ca, cb, false});
      // One touching point is enough, so a manifold adds at most one pair.
      break;
    }
  }
}

void PhysicsWorld::DispatchTriggers() {
  foundScratch_.clear();
  CollectTriggerPairs(foundScratch_);
  const std::vector<TriggerTracker::Pair> ended = triggers_.Update(foundScratch_);
  DeliverExits(ended, nullptr, {});
  if (triggers_.size() == 0) return;
  // Callbacks may enable, disable or destroy colliders: walk a copy of the keys and
  // look each pair up again.
  for (uint64_t key : triggers_.Keys()) {
    TriggerTracker::Pair* p = triggers_.Find(key);
    if (!p) continue;
    const TriggerEvent ev = p->entered ? TriggerEvent::Stay : TriggerEvent::Enter;
    // Set before any callback runs, as p may no longer be valid afterwards; the two Refs are
    // copied for the same reason.
    p->entered = true;
    Ref<Collider> a = p->a;
    Ref<Collider> b = p->b;
    if (a && b) Deliver(ev, *a, a->attachedRigidbody_, *b);
    // The first callback may have ended the pair, in which case the second side gets no enter or
    // stay.
    if (a && b && triggers_.Find(key)) Deliver(ev, *b, b->attachedRigidbody_, *a);
  }
}

void PhysicsWorld::DeliverExits(const std::vector<TriggerTracker::Pair>& ended,
                                const Collider* removed, const Ref<Rigidbody>& removedBody) {
  for (const TriggerTracker::Pair& p : ended) {
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
    if (!a || !b) continue;
    // For the collider being removed, the caller supplies the body, and its own attachedRigidbody_
    // is not consulted.
    Deliver(TriggerEvent::Exit, *a, a == removed ? removedBody.Get() : a->attachedRigidbody_, *b);
    // Read again because the call above may have destroyed either collider.
    a = p.a.Get();
    b = p.b.Get();
    if (!a || !b) continue;
    Deliver(TriggerEvent::Exit, *b, b == removed ? removedBody.Get() : b->attachedRigidbody_, *a);
  }
}

void PhysicsWorld::Deliver(TriggerEvent ev, Collider& self, Rigidbody* selfBody, Collider& other) {
  std::vector<Ref<Component>> targets;
  for (const auto& comp : self.gameObject().components()) targets.emplace_back(comp.get());
  // When body and collider share an object, adding its components again would call each of them
  // twice.
  if (selfBody && &selfBody->gameObject() != &self.gameObject())
    for (const auto& comp : selfBody->gameObject().components()) targets.emplace_back(comp.get());
  const Ref<Collider> otherRef(&other);
  for (const Ref<Component>& ref : targets) {
    Collider* o = otherRef.Get();
    if (!o) return;
    Component* target = ref.Get();
    // Tested at call time, not when the list was made, so a component disabled by an earlier
    // callback is skipped.
    if (!target || !target->isActiveAndEnabled()) continue;
    switch (ev) {
      case TriggerEvent::Enter:
        target->OnTriggerEnter(*o);
        break;
      case TriggerEvent::Stay:
        target->OnTriggerStay(*o);
        break;
      case TriggerEvent::Exit:
        target->OnTriggerExit(*o);
        break;
    }
  }
}

}  // namespace eng
