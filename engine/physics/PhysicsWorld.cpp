#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <span>
#include <unordered_set>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Component.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/OrderedConstraintSolver.h"
#include "engine/physics/OrderedDynamicsWorld.h"
#include "engine/physics/RefoundPairCache.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeMath.h"

#include "engine/physics/PhysicsWorldCallbacks.h"

namespace eng {

using namespace physics_internal;

namespace {
// Bullet's pools come with room for 4096 contacts and collision algorithms, some megabytes
// written through at every world's start; a stage keeps about 120 at its busiest. Past a
// pool's room Bullet allocates from the heap.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 1024;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  return info;
}
}  // namespace

// ---- world ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene),
      config_(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      pairCache_(std::make_unique<RefoundPairCache>()),
      broadphase_(std::make_unique<btDbvtBroadphase>(pairCache_.get())),
      solver_(std::make_unique<OrderedConstraintSolver>()),
      world_(std::make_unique<OrderedDynamicsWorld>(
          dispatcher_.get(), static_cast<btDbvtBroadphase*>(broadphase_.get()), solver_.get(),
          config_.get())),
      filterCallback_(std::make_unique<BroadphaseFilter>(*this)) {
  queryStamp_ = forgottenUpTo_ = NextQueryStamp();
  world_->setGravity(ToBt(gravity_));
  // Moved static colliders refresh their own boxes; sleeping bodies need none.
  world_->setForceUpdateAllAabbs(false);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filterCallback_.get());
}

PhysicsWorld::~PhysicsWorld() {
  for (Rigidbody* rb : bodies_) world_->removeRigidBody(rb->body_.get());
  for (Collider* c : standalone_) world_->removeCollisionObject(c->object_.get());
  for (Rigidbody* rb : bodies_) {
    for (Collider* c : rb->colliders_) {
      c->shape_.reset();
      c->world_ = nullptr;
      c->attachedRigidbody_ = nullptr;
    }
    rb->colliders_.clear();
    rb->body_.reset();
    rb->compound_.reset();
    rb->world_ = nullptr;
  }
  for (Collider* c : standalone_) {
    c->object_.reset();
    c->shape_.reset();
    c->world_ = nullptr;
    c->attachedRigidbody_ = nullptr;
  }
  world_.reset();
}

void PhysicsWorld::AssertNotStepping() const {
  assert(!stepping_ && "bodies and colliders cannot enter or leave the world while it steps");
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  gravity_ = gravity;
  world_->setGravity(ToBt(gravity));
  for (Rigidbody* rb : bodies_) rb->ApplyGravity();
}

// ---- the step ---------------------------------------------------------------------

void PhysicsWorld::FixedStep(float dt) {
  movedGround_.clear();
  for (Collider* c : standalone_) SyncStandalone(*c);
  WakeBodiesOnMovedGround();
  // Most bodies stand still and no layer changes: that much is learnt from the shared
  // list of transform versions and the count of layer changes, without reading each
  // body's object.
  const bool layersAsSeen = GameObject::layerChanges() == layerChangesSeen_;
  layerChangesSeen_ = GameObject::layerChanges();
  for (size_t i = 0; i < bodies_.size(); ++i) {
    const BodySync& s = bodySync_[i];
    if (!s.pending && Transform::SlotVersion(s.versionSlot) == s.syncedVersion &&
        (layersAsSeen || s.object->layer() == s.syncedLayer))
      continue;
    SyncBody(*bodies_[i]);
    NoteSynced(*bodies_[i]);
  }
  stepping_ = true;
  world_->stepSimulation(dt, 0, dt);
  stepping_ = false;
  WriteBackStep();
  DispatchTriggers();
}

void PhysicsWorld::WriteBackStep() {
  MarkStepMoved();
  const bool moved = !stepMoved_.empty();
  for (size_t i = 0; i < bodies_.size(); ++i) {
    // The step never moves a kinematic body's transform, nor one that slept through it
    // and was asleep already when last written back.
    const BodySync& s = bodySync_[i];
    if (s.kinematic && !s.pending) continue;
    if (moved && !s.pending && !s.awake && !stepMoved_[i]) continue;
    WriteBack(*bodies_[i]);
    NoteSynced(*bodies_[i]);
  }
  stepMoved_.clear();
}

void PhysicsWorld::MarkStepMoved() {
  const auto& world = static_cast<const OrderedDynamicsWorld&>(*world_);
  stepMoved_.clear();
  if (!world.movedBodiesKnown()) return;
  stepMoved_.resize(bodies_.size(), 0);
  auto mark = [this](const btAlignedObjectArray<btRigidBody*>& list) {
    for (int i = 0; i < list.size(); ++i) {
      const Rigidbody* rb = LinkedBody(list[i]);
      if (rb && rb->world_ == this) stepMoved_[rb->bodyIndex_] = 1;
    }
  };
  mark(world.awakeAtStart());
  mark(world.awakeWhenIntegrated());
}

void PhysicsWorld::NoteSynced(const Rigidbody& rb) {
  if (rb.world_ != this || rb.bodyIndex_ >= bodies_.size() || bodies_[rb.bodyIndex_] != &rb) return;
  BodySync& s = bodySync_[rb.bodyIndex_];
  s.syncedVersion = rb.syncedVersion_;
  s.syncedLayer = rb.syncedLayer_;
  s.kinematic = rb.isKinematic_;
  s.pending = rb.pendingPosition_ || rb.pendingRotation_;
  s.awake = rb.wasAwake_;
}

void PhysicsWorld::SyncStandalone(Collider& c) {
  const int layer = c.gameObject().layer();
  if (layer != c.syncedLayer_) {
    NoteStaticChange(*c.object_, (1u << layer) | (1u << c.syncedLayer_));
    c.syncedLayer_ = layer;
    RefreshProxy(c.object_.get());
  }
  const uint64_t version = c.transform().version();
  if (version == c.syncedVersion_) return;
  c.syncedVersion_ = version;
  if (!Finite(c.transform().position())) return;
  const StaticBox before = BoxOf(*c.object_);
  const Vec3 scale = AbsScale(c.transform());
  if (scale != c.shapeScale_) {
    if (!c.Rescale(*c.shape_, scale)) {
      ReplaceStandaloneShape(c);
      return;
    }
    c.shapeScale_ = scale;
  }
  c.object_->setWorldTransform(ColliderPoseOf(c.transform(), c.localCenter()));
  world_->updateSingleAabb(c.object_.get());
  NoteStaticChange(*c.object_, 1u << c.syncedLayer_, &before);
  if (!c.isTrigger_) movedGround_.push_back(c.object_.get());
}

void PhysicsWorld::WakeBodiesOnMovedGround() {
  // Bullet leaves a sleeping body where it is when its support moves away.
  if (movedGround_.empty()) return;
  auto moved = [this](const btCollisionObject* o) {
    return std::find(movedGround_.begin(), movedGround_.end(), o) != movedGround_.end();
  };
  // A manifold may still name a body that has since left the world and been freed,
  // so its bodies are matched against the bodies in the world by address first.
  auto wake = [this](const btCollisionObject* o) {
    if (!inWorld_.count(o) || o->isActive()) return;
    const_cast<btCollisionObject*>(o)->activate();
  };
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    if (moved(a)) wake(b);
    if (moved(b)) wake(a);
  }
}

void PhysicsWorld::SyncBody(Rigidbody& rb) {
  const int layer = rb.gameObject().layer();
  if (layer != rb.syncedLayer_) {
    CountBody(rb.syncedLayer_, -1);
    CountBody(layer, 1);
    rb.syncedLayer_ = layer;
    RefreshProxy(rb.body_.get());
  }
  Transform& t = rb.transform();
  if (rb.pendingPosition_ || rb.pendingRotation_) {
    // A kinematic body is carried (Bullet derives its velocity from the move);
    // a dynamic one is placed.
    PlaceBody(rb, rb.pendingPosition_.value_or(t.position()),
              rb.pendingRotation_.value_or(t.rotation()), !rb.isKinematic_);
    return;
  }
  const uint64_t version = t.version();
  if (version == rb.syncedVersion_) return;
  rb.syncedVersion_ = version;
  // A transform broken by game code (NaN) would poison the whole world.
  if (!Finite(t.position())) return;
  bool rescaled = AbsScale(t) != rb.bodyScale_;
  for (Collider* c : rb.colliders_)
    rescaled = rescaled || AbsScale(c->transform()) != c->shapeScale_;
  if (rescaled)
    RebuildBody(rb, nullptr);
  else
    PlaceBody(rb, t.position(), t.rotation(), true);
}

void PhysicsWorld::PlaceBody(Rigidbody& rb, const Vec3& position, const Quat& rotation,
                             bool teleport) {
  const btTransform pose = MakeTransform(position + rotation * rb.shapeOffset_, rotation);
  rb.body_->setWorldTransform(pose);
  if (teleport) rb.body_->setInterpolationWorldTransform(pose);
  rb.body_->activate(true);
}

void PhysicsWorld::WriteBack(Rigidbody& rb) {
  Transform& t = rb.transform();
  if (rb.isKinematic_) {
    // Nothing to hand over: the step never moves a kinematic body's transform.
    if (!rb.pendingPosition_ && !rb.pendingRotation_) return;
    if (rb.pendingPosition_) t.SetPosition(*rb.pendingPosition_);
    if (rb.pendingRotation_) t.SetRotation(*rb.pendingRotation_);
    rb.pendingPosition_.reset();
    rb.pendingRotation_.reset();
    rb.syncedVersion_ = t.version();
    return;
  }
  rb.pendingPosition_.reset();
  rb.pendingRotation_.reset();
  const bool awake = rb.body_->isActive();
  if (!awake && !rb.wasAwake_) return;
  rb.wasAwake_ = awake;
  const btTransform& pose = rb.body_->getWorldTransform();
  const Vec3 origin = FromBt(pose.getOrigin());
  const Quat rotation = FromBt(pose.getRotation());
  // A body resting awake (it sleeps only after a while at rest) keeps its pose to the
  // bit: writing it again would give the transform the values it holds.
  if (rb.written_ && rb.writtenVersion_ == t.version() && SameBits(origin, rb.writtenOrigin_) &&
      SameBits(rotation, rb.writtenRotation_))
    return;
  t.SetPosition(origin - rotation * rb.shapeOffset_);
  if (!rb.freezeRotation_) t.SetRotation(rotation);
  rb.syncedVersion_ = rb.writtenVersion_ = t.version();
  rb.written_ = true;
  rb.writtenOrigin_ = origin;
  rb.writtenRotation_ = rotation;
}

}  // namespace eng
