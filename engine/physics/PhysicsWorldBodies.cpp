/*
 * Moves colliders and rigidbodies in and out of the Bullet world and rebuilds their shapes. A
 * solid collider is either a static object of its own, listed in standalone_, or part of the shape
 * of the nearest body above it; a trigger keeps its own object and merely records that body.
 * Rebuilding a body already in the world follows a fixed order: withdraw, build shapes, assemble,
 * place, insert. bodies_ and bodySync_ are parallel, so entries are added and removed in both
 * together.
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

// ---- component life ---------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
  AssertNotStepping();
  if (c.world_) return;
  c.world_ = this;
  HomeCollider(c);
}

void PhysicsWorld::RemoveCollider(Collider& c, bool deliverExits) {
  AssertNotStepping();
  if (c.world_ != this) return;
  // The body is held and the ended pairs are taken before the links are cut, because DeliverExits
  // needs both afterwards.
  const Ref<Rigidbody> body(c.attachedRigidbody_);
  const std::vector<TriggerTracker::Pair> ended = triggers_.Remove(c.id());
  // object_ is tested first because a trigger on a body has both an object and an
  // attachedRigidbody_, yet is not in the body's collider list.
  if (c.object_)
    DropStandalone(c);
  else if (c.attachedRigidbody_)
    DetachFromBody(c);
  c.attachedRigidbody_ = nullptr;
  c.shape_.reset();
  c.world_ = nullptr;
  if (deliverExits) DeliverExits(ended, &c, body);
}

void PhysicsWorld::RebuildCollider(Collider& c) {
  if (c.world_ != this) return;
  if (c.object_)
    ReplaceStandaloneShape(c);
  else if (c.attachedRigidbody_)
    RebuildBody(*c.attachedRigidbody_, &c);
}

void PhysicsWorld::ForgetCollider(Collider& c) {
  filter_.Forget(c.id());
}

void PhysicsWorld::AddRigidbody(Rigidbody& rb) {
  if (rb.world_) return;
  // Set before ClaimColliders, whose FindBodyFor passes over bodies that are not in this world.
  rb.world_ = this;
  rb.syncedLayer_ = rb.gameObject().layer();
  CountBody(rb.syncedLayer_, 1);
  rb.body_ = std::make_unique<btRigidBody>(
      btRigidBody::btRigidBodyConstructionInfo(rb.mass_, nullptr, nullptr));
  rb.body_->setUserPointer(&rb);
  rb.body_->setUserIndex(kBodyLink);
  rb.body_->setSleepingThresholds(kSleepLinear, kSleepAngular);
  std::vector<Collider*> riders;
  ClaimColliders(rb, riders);
  AssembleBodyShape(rb);
  PlaceBody(rb, rb.transform().position(), rb.transform().rotation(), true);
  // Velocities given before the body existed are handed over once, then cleared; a kinematic body
  // drops them.
  if (!rb.isKinematic_) {
    rb.body_->setLinearVelocity(ToBt(rb.velocity_));
    rb.body_->setAngularVelocity(ToBt(rb.angularVelocity_));
  }
  rb.velocity_ = rb.angularVelocity_ = Vec3(0);
  InsertBody(rb);
  rb.bodyIndex_ = bodies_.size();
  bodies_.push_back(&rb);
  bodySync_.push_back({&rb.gameObject(), rb.transform().VersionSlot()});
  rb.syncedVersion_ = rb.transform().version();
  rb.wasAwake_ = true;
  NoteSynced(rb);
  for (Collider* c : riders) RefreshProxy(c->object_.get());
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rb, bool rehome) {
  if (rb.world_ != this) return;
  WithdrawBody(rb);
  CountBody(rb.syncedLayer_, -1);
  // The last body fills the freed slot: removing index 1 of 4 moves entry 3 to slot 1 and updates
  // its bodyIndex_.
  Rigidbody* last = bodies_.back();
  bodies_[rb.bodyIndex_] = last;
  bodySync_[rb.bodyIndex_] = bodySync_.back();
  last->bodyIndex_ = rb.bodyIndex_;
  bodies_.pop_back();
  bodySync_.pop_back();
  const std::vector<Collider*> solids = std::move(rb.colliders_);
  rb.colliders_.clear();
  std::vector<Collider*> riders;
  for (Collider* c : standalone_)
    if (c->attachedRigidbody_ == &rb) riders.push_back(c);
  // The body and its compound go before the loop below replaces or frees the collider shapes they
  // point to.
  rb.body_.reset();
  rb.compound_.reset();
  // With world_ cleared, FindBodyFor skips this body, so rehoming finds one further up or leaves
  // the collider standalone.
  rb.world_ = nullptr;
  rb.pendingPosition_.reset();
  rb.pendingRotation_.reset();
  for (Collider* c : solids) {
    c->attachedRigidbody_ = nullptr;
    if (rehome) {
      HomeCollider(*c);
      continue;
    }
    triggers_.Remove(c->id());
    c->shape_.reset();
    c->world_ = nullptr;
  }
  for (Collider* c : riders) {
    c->attachedRigidbody_ = rehome ? FindBodyFor(*c) : nullptr;
    RefreshProxy(c->object_.get());
  }
}

// Builds anew only the shapes that no longer fit: the changed collider's, and those built for the
// other dynamic setting or at another scale. The body is out of the world meanwhile, since
// Bullet's pairs and contacts refer to the old shapes.
void PhysicsWorld::RebuildBody(Rigidbody& rb, Collider* changed) {
  if (!rb.body_) return;
  WithdrawBody(rb);
  const bool dynamic = !rb.isKinematic_;
  for (Collider* c : rb.colliders_)
    if (c == changed || c->shapeDynamic_ != dynamic || AbsScale(c->transform()) != c->shapeScale_)
      BuildShape(*c, dynamic);
  AssembleBodyShape(rb);
  PlaceBody(rb, rb.transform().position(), rb.transform().rotation(), true);
  if (rb.isKinematic_) {
    rb.body_->setLinearVelocity(btVector3(0, 0, 0));
    rb.body_->setAngularVelocity(btVector3(0, 0, 0));
  }
  InsertBody(rb);
  rb.syncedVersion_ = rb.transform().version();
  NoteSynced(rb);
}

// ---- where colliders live ---------------------------------------------------------

Rigidbody* PhysicsWorld::FindBodyFor(Collider& c) const {
  // Starts at the collider's own object, so the nearest body wins: with bodies on a root and its
  // child, a collider on the grandchild gets the child's.
  for (Transform* t = &c.transform(); t; t = t->parent()) {
    Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
    if (rb && rb->world_ == this) return rb;
  }
  return nullptr;
}

void PhysicsWorld::HomeCollider(Collider& c) {
  Rigidbody* rb = FindBodyFor(c);
  c.attachedRigidbody_ = rb;
  if (rb && !c.isTrigger_)
    AttachToBody(c, *rb);
  else
    MakeStandalone(c);
}

void PhysicsWorld::MakeStandalone(Collider& c) {
  BuildShape(c, false);
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(c.shape_.get());
  object->setWorldTransform(ColliderPoseOf(c.transform(), c.localCenter()));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object->setCollisionFlags(flags);
  object->setUserPointer(&c);
  object->setUserIndex(kColliderLink);
  // A trigger must notice sleeping bodies; plain static ground need not wake them.
  object->forceActivationState(c.isTrigger_ ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  c.object_ = std::move(object);
  c.syncedVersion_ = c.transform().version();
  c.syncedLayer_ = c.gameObject().layer();
  world_->addCollisionObject(c.object_.get(), btBroadphaseProxy::AllFilter,
                             btBroadphaseProxy::AllFilter);
  // Noted after the object is added, because it has a broadphase box only from then on;
  // DropStandalone notes its change before removal for the same reason. Layer 3 gives the mask 8.
  NoteStaticChange(*c.object_, 1u << c.syncedLayer_);
  c.standaloneIndex_ = standalone_.size();
  standalone_.push_back(&c);
}

void PhysicsWorld::DropStandalone(Collider& c) {
  NoteStaticChange(*c.object_, 1u << c.syncedLayer_);
  world_->removeCollisionObject(c.object_.get());
  Collider* last = standalone_.back();
  standalone_[c.standaloneIndex_] = last;
  last->standaloneIndex_ = c.standaloneIndex_;
  standalone_.pop_back();
  c.object_.reset();
}

void PhysicsWorld::AttachToBody(Collider& c, Rigidbody& rb) {
  c.attachedRigidbody_ = &rb;
  rb.colliders_.push_back(&c);
  RebuildBody(rb, &c);
}

void PhysicsWorld::DetachFromBody(Collider& c) {
  Rigidbody* rb = c.attachedRigidbody_;
  std::erase(rb->colliders_, &c);
  c.attachedRigidbody_ = nullptr;
  // The detached shape must stay alive until this returns, as it may have been the body's whole
  // shape.
  RebuildBody(*rb, nullptr);
}

void PhysicsWorld::ClaimColliders(Rigidbody& rb, std::vector<Collider*>& riders) {
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>()) {
    if (c->world_ != this || FindBodyFor(*c) != &rb) continue;
    if (c->isTrigger_) {
      if (c->attachedRigidbody_ != &rb) riders.push_back(c);
      c->attachedRigidbody_ = &rb;
      continue;
    }
    if (c->object_)
      DropStandalone(*c);
    else if (c->attachedRigidbody_)
      DetachFromBody(*c);
    // Added directly rather than through AttachToBody, which would rebuild the body for each
    // collider; the caller assembles the shape once.
    BuildShape(*c, !rb.isKinematic_);
    c->attachedRigidbody_ = &rb;
    rb.colliders_.push_back(c);
  }
}

void PhysicsWorld::BuildShape(Collider& c, bool dynamic) {
  c.shapeScale_ = AbsScale(c.transform());
  c.shape_ = c.BuildShape(c.shapeScale_, dynamic);
  c.shapeDynamic_ = dynamic;
}

void PhysicsWorld::ReplaceStandaloneShape(Collider& c) {
  // The old shape must outlive the pair cleanup that still refers to it.
  const std::unique_ptr<btCollisionShape> old = std::move(c.shape_);
  // Taken before the shape changes, so that queries through the old box count as affected too.
  const StaticBox before = BoxOf(*c.object_);
  BuildShape(c, false);
  c.object_->setCollisionShape(c.shape_.get());
  // Drops the cached contact algorithms made for the old shape.
  broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(c.object_->getBroadphaseHandle(),
                                                              dispatcher_.get());
  c.object_->setWorldTransform(ColliderPoseOf(c.transform(), c.localCenter()));
  world_->updateSingleAabb(c.object_.get());
  NoteStaticChange(*c.object_, 1u << c.syncedLayer_, &before);
  if (!c.isTrigger_) movedGround_.push_back(c.object_.get());
}

void PhysicsWorld::AssembleBodyShape(Rigidbody& rb) {
  const Transform& t = rb.transform();
  rb.bodyScale_ = AbsScale(t);
  rb.shapeOffset_ = Vec3(0);
  rb.written_ = false;
  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* shape = nullptr;
  if (rb.colliders_.empty()) {
    if (!rb.emptyShape_) rb.emptyShape_ = std::make_unique<btEmptyShape>();
    shape = rb.emptyShape_.get();
  } else if (rb.colliders_.size() == 1 && &rb.colliders_[0]->gameObject() == &rb.gameObject()) {
    // One collider on the body's own object: its shape is the body, centred on it.
    Collider& c = *rb.colliders_[0];
    shape = c.shape_.get();
    // The signed scale applies here, while shapes are built from its absolute value: a centre of
    // (0, 1, 0) gives (0, 2, 0) at scale 2 and (0, -2, 0) at scale -2.
    rb.shapeOffset_ = c.localCenter() * t.lossyScale();
  } else {
    compound = std::make_unique<btCompoundShape>();
    // Child poses are relative to the unscaled body pose, as scale is already in the shapes:
    // without rotation, a body at x = 5 and a collider centred at x = 7 put the child at x = 2.
    const btTransform inverse = MakeTransform(t.position(), t.rotation()).inverse();
    for (Collider* c : rb.colliders_)
      compound->addChildShape(inverse * ColliderPoseOf(c->transform(), c->localCenter()),
                              c->shape_.get());
    shape = compound.get();
  }
  rb.body_->setCollisionShape(shape);
  // The old compound is freed only now that the body no longer points to it.
  rb.compound_ = std::move(compound);
}

void PhysicsWorld::InsertBody(Rigidbody& rb) {
  AssertNotStepping();
  btRigidBody& body = *rb.body_;
  // Mass must be set before addRigidBody, which gives gravity only to bodies that are neither
  // static nor kinematic.
  rb.ApplyMassProperties();
  rb.ApplyDamping();
  btVector3 lo, hi;
  body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  // A body measuring 2 x 4 x 1 has half extents 1, 2 and 0.5, so both continuous collision values
  // scale from 0.5. A threshold of zero turns that motion test off in Bullet.
  const btVector3 half = (hi - lo) * 0.5f;
  const float smallest = std::min({half.x(), half.y(), half.z()});
  const bool ccd = !rb.isKinematic_ && !rb.colliders_.empty() && smallest > 0;
  body.setCcdMotionThreshold(ccd ? kCcdShare * smallest : 0.0f);
  body.setCcdSweptSphereRadius(ccd ? kCcdSphereShare * smallest : 0.0f);
  world_->addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  inWorld_.insert(&body);
  // Forced, because Bullet otherwise ignores the call for kinematic bodies.
  body.activate(true);
}

void PhysicsWorld::WithdrawBody(Rigidbody& rb) {
  AssertNotStepping();
  world_->removeRigidBody(rb.body_.get());
  inWorld_.erase(rb.body_.get());
}

void PhysicsWorld::RefreshProxy(btCollisionObject* o) {
  // Bullet recreates the proxy, which drops its pairs and has the filter asked about them again;
  // needed when a collider's layer or body changes.
  if (o && o->getBroadphaseHandle()) world_->refreshBroadphaseProxy(o);
}

}  // namespace eng
