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

namespace eng {

namespace {
// What a Bullet object's user pointer is.
constexpr int kColliderLink = 1;
constexpr int kBodyLink = 2;
// Bullet's own thresholds (0.8 m/s, 1 rad/s) would freeze slow sliding objects.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
// Continuous collision starts when a body moves more than this share of its
// smallest half extent in one step, so fast fallers do not tunnel through thin ground.
constexpr float kCcdShare = 0.5f;
constexpr float kCcdSphereShare = 0.8f;
// A sweep or ray longer than this is cut; Bullet cannot sweep to infinity.
constexpr float kQueryRange = 1.0e6f;

Collider* LinkedCollider(const btCollisionObject* o) {
  return o->getUserIndex() == kColliderLink ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

Rigidbody* LinkedBody(const btCollisionObject* o) {
  return o->getUserIndex() == kBodyLink ? static_cast<Rigidbody*>(o->getUserPointer()) : nullptr;
}

bool IsTriggerObject(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// The body an object belongs to, or that a trigger rides with.
Rigidbody* BodyOfObject(const btCollisionObject* o) {
  if (Rigidbody* rb = LinkedBody(o)) return rb;
  Collider* c = LinkedCollider(o);
  return c ? c->attachedRigidbody() : nullptr;
}

bool IsDynamicObject(const btCollisionObject* o) {
  Rigidbody* rb = LinkedBody(o);
  return rb && !rb->isKinematic();
}

btTransform ColliderPoseOf(const Transform& t, const Vec3& localCenter) {
  return MakeTransform(t.TransformPoint(localCenter), t.rotation());
}

bool ValidDirection(const Vec3& d, float maxDistance) {
  return glm::length(d) > 1e-6f && maxDistance >= 0.0f && std::isfinite(glm::length(d));
}
}  // namespace

// ---- Bullet callbacks -------------------------------------------------------------

class PhysicsWorld::BroadphaseFilter : public btOverlapFilterCallback {
 public:
  explicit BroadphaseFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return world_.ShouldCollide(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                static_cast<const btCollisionObject*>(p1->m_clientObject));
  }

 private:
  const PhysicsWorld& world_;
};

class PhysicsWorld::ObjectOverlapCallback : public btCollisionWorld::ContactResultCallback {
 public:
  ObjectOverlapCallback(const PhysicsWorld& world, const btCollisionObject* probe,
                        uint32_t layerMask, bool hitTriggers)
      : world_(world), probe_(probe), layerMask_(layerMask), hitTriggers_(hitTriggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world_.QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                               layerMask_, hitTriggers_);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() >= 0) return 0;
    const btCollisionObject* a = w0->getCollisionObject();
    overlapped.push_back(a == probe_ ? w1->getCollisionObject() : a);
    return 0;
  }

  std::vector<const btCollisionObject*> overlapped;

 private:
  const PhysicsWorld& world_;
  const btCollisionObject* probe_;
  uint32_t layerMask_;
  bool hitTriggers_;
};

class PhysicsWorld::SweepCallback : public btCollisionWorld::ConvexResultCallback {
 public:
  SweepCallback(const PhysicsWorld& world, const std::vector<const btCollisionObject*>& skip,
                uint32_t layerMask, bool hitTriggers)
      : world_(world), skip_(skip), layerMask_(layerMask), hitTriggers_(hitTriggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (std::find(skip_.begin(), skip_.end(), o) != skip_.end()) return false;
    return world_.QueryAccepts(o, layerMask_, hitTriggers_);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    object = r.m_hitCollisionObject;
    point = FromBt(r.m_hitPointLocal);  // Bullet gives the sweep's hit point in world space
    const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                      : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    normal = FromBt(n);
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return m_closestHitFraction;
  }

  const btCollisionObject* object = nullptr;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  int child = -1;

 private:
  const PhysicsWorld& world_;
  const std::vector<const btCollisionObject*>& skip_;
  uint32_t layerMask_;
  bool hitTriggers_;
};

class PhysicsWorld::RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(const PhysicsWorld& world, uint32_t layerMask, bool hitTriggers)
      : world_(world), layerMask_(layerMask), hitTriggers_(hitTriggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world_.QueryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                               layerMask_, hitTriggers_);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    const btVector3 n =
        normalInWorld ? r.m_hitNormalLocal
                      : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    normal = FromBt(n);
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return m_closestHitFraction;
  }

  Vec3 normal{0, 0, 0};
  int child = -1;

 private:
  const PhysicsWorld& world_;
  uint32_t layerMask_;
  bool hitTriggers_;
};

// ---- world ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene),
      config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())),
      filterCallback_(std::make_unique<BroadphaseFilter>(*this)) {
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
  for (Rigidbody* rb : bodies_) SyncBody(*rb);
  world_->stepSimulation(dt, 0, dt);
  for (Rigidbody* rb : bodies_) WriteBack(*rb);
  DispatchTriggers();
}

void PhysicsWorld::SyncStandalone(Collider& c) {
  const int layer = c.gameObject().layer();
  if (layer != c.syncedLayer_) {
    c.syncedLayer_ = layer;
    RefreshProxy(c.object_.get());
  }
  const uint64_t version = c.transform().version();
  if (version == c.syncedVersion_) return;
  c.syncedVersion_ = version;
  if (!Finite(c.transform().position())) return;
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
  if (!c.isTrigger_) movedGround_.push_back(c.object_.get());
}

void PhysicsWorld::WakeBodiesOnMovedGround() {
  // Bullet leaves a sleeping body where it is when its support moves away.
  if (movedGround_.empty()) return;
  auto moved = [this](const btCollisionObject* o) {
    return std::find(movedGround_.begin(), movedGround_.end(), o) != movedGround_.end();
  };
  // A manifold may still name a body that has since left the world and been freed,
  // so its bodies are matched against the sleeping bodies by address, never read.
  std::unordered_set<const btCollisionObject*> sleeping;
  for (Rigidbody* rb : bodies_)
    if (rb->body_ && !rb->body_->isActive()) sleeping.insert(rb->body_.get());
  if (sleeping.empty()) return;
  auto wake = [&](const btCollisionObject* o) {
    if (sleeping.count(o)) const_cast<btCollisionObject*>(o)->activate();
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
  const Quat rotation = FromBt(pose.getRotation());
  t.SetPosition(FromBt(pose.getOrigin()) - rotation * rb.shapeOffset_);
  if (!rb.freezeRotation_) t.SetRotation(rotation);
  rb.syncedVersion_ = t.version();
}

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
      if (cp.getDistance() > 0) continue;
      Collider* ca = ColliderAt(a, cp.m_index0);
      Collider* cb = ColliderAt(b, cp.m_index1);
      if (ca && cb) found.push_back({TriggerTracker::Key(ca->id(), cb->id()), ca, cb, false});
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
    p->entered = true;
    Ref<Collider> a = p->a;
    Ref<Collider> b = p->b;
    if (a && b) Deliver(ev, *a, a->attachedRigidbody_, *b);
    if (a && b && triggers_.Find(key)) Deliver(ev, *b, b->attachedRigidbody_, *a);
  }
}

void PhysicsWorld::DeliverExits(const std::vector<TriggerTracker::Pair>& ended,
                                const Collider* removed, const Ref<Rigidbody>& removedBody) {
  for (const TriggerTracker::Pair& p : ended) {
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
    if (!a || !b) continue;
    Deliver(TriggerEvent::Exit, *a, a == removed ? removedBody.Get() : a->attachedRigidbody_, *b);
    a = p.a.Get();
    b = p.b.Get();
    if (!a || !b) continue;
    Deliver(TriggerEvent::Exit, *b, b == removed ? removedBody.Get() : b->attachedRigidbody_, *a);
  }
}

void PhysicsWorld::Deliver(TriggerEvent ev, Collider& self, Rigidbody* selfBody, Collider& other) {
  std::vector<Ref<Component>> targets;
  for (const auto& comp : self.gameObject().components()) targets.emplace_back(comp.get());
  if (selfBody && &selfBody->gameObject() != &self.gameObject())
    for (const auto& comp : selfBody->gameObject().components()) targets.emplace_back(comp.get());
  const Ref<Collider> otherRef(&other);
  for (const Ref<Component>& ref : targets) {
    Collider* o = otherRef.Get();
    if (!o) return;
    Component* target = ref.Get();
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

// ---- component life ---------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.world_) return;
  c.world_ = this;
  HomeCollider(c);
}

void PhysicsWorld::RemoveCollider(Collider& c, bool deliverExits) {
  if (c.world_ != this) return;
  const Ref<Rigidbody> body(c.attachedRigidbody_);
  const std::vector<TriggerTracker::Pair> ended = triggers_.Remove(c.id());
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
  rb.world_ = this;
  rb.syncedLayer_ = rb.gameObject().layer();
  rb.body_ = std::make_unique<btRigidBody>(
      btRigidBody::btRigidBodyConstructionInfo(rb.mass_, nullptr, nullptr));
  rb.body_->setUserPointer(&rb);
  rb.body_->setUserIndex(kBodyLink);
  rb.body_->setSleepingThresholds(kSleepLinear, kSleepAngular);
  std::vector<Collider*> riders;
  ClaimColliders(rb, riders);
  AssembleBodyShape(rb);
  PlaceBody(rb, rb.transform().position(), rb.transform().rotation(), true);
  if (!rb.isKinematic_) {
    rb.body_->setLinearVelocity(ToBt(rb.velocity_));
    rb.body_->setAngularVelocity(ToBt(rb.angularVelocity_));
  }
  rb.velocity_ = rb.angularVelocity_ = Vec3(0);
  InsertBody(rb);
  rb.bodyIndex_ = bodies_.size();
  bodies_.push_back(&rb);
  rb.syncedVersion_ = rb.transform().version();
  rb.wasAwake_ = true;
  for (Collider* c : riders) RefreshProxy(c->object_.get());
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rb, bool rehome) {
  if (rb.world_ != this) return;
  WithdrawBody(rb);
  Rigidbody* last = bodies_.back();
  bodies_[rb.bodyIndex_] = last;
  last->bodyIndex_ = rb.bodyIndex_;
  bodies_.pop_back();
  const std::vector<Collider*> solids = std::move(rb.colliders_);
  rb.colliders_.clear();
  std::vector<Collider*> riders;
  for (Collider* c : standalone_)
    if (c->attachedRigidbody_ == &rb) riders.push_back(c);
  rb.body_.reset();
  rb.compound_.reset();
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
}

// ---- where colliders live ---------------------------------------------------------

Rigidbody* PhysicsWorld::FindBodyFor(Collider& c) const {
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
  c.standaloneIndex_ = standalone_.size();
  standalone_.push_back(&c);
}

void PhysicsWorld::DropStandalone(Collider& c) {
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
  BuildShape(c, false);
  c.object_->setCollisionShape(c.shape_.get());
  broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(c.object_->getBroadphaseHandle(),
                                                              dispatcher_.get());
  c.object_->setWorldTransform(ColliderPoseOf(c.transform(), c.localCenter()));
  world_->updateSingleAabb(c.object_.get());
  if (!c.isTrigger_) movedGround_.push_back(c.object_.get());
}

void PhysicsWorld::AssembleBodyShape(Rigidbody& rb) {
  const Transform& t = rb.transform();
  rb.bodyScale_ = AbsScale(t);
  rb.shapeOffset_ = Vec3(0);
  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* shape = nullptr;
  if (rb.colliders_.empty()) {
    if (!rb.emptyShape_) rb.emptyShape_ = std::make_unique<btEmptyShape>();
    shape = rb.emptyShape_.get();
  } else if (rb.colliders_.size() == 1 && &rb.colliders_[0]->gameObject() == &rb.gameObject()) {
    // One collider on the body's own object: its shape is the body, centred on it.
    Collider& c = *rb.colliders_[0];
    shape = c.shape_.get();
    rb.shapeOffset_ = c.localCenter() * t.lossyScale();
  } else {
    compound = std::make_unique<btCompoundShape>();
    const btTransform inverse = MakeTransform(t.position(), t.rotation()).inverse();
    for (Collider* c : rb.colliders_)
      compound->addChildShape(inverse * ColliderPoseOf(c->transform(), c->localCenter()),
                              c->shape_.get());
    shape = compound.get();
  }
  rb.body_->setCollisionShape(shape);
  rb.compound_ = std::move(compound);
}

void PhysicsWorld::InsertBody(Rigidbody& rb) {
  btRigidBody& body = *rb.body_;
  rb.ApplyMassProperties();
  rb.ApplyDamping();
  btVector3 lo, hi;
  body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 half = (hi - lo) * 0.5f;
  const float smallest = std::min({half.x(), half.y(), half.z()});
  const bool ccd = !rb.isKinematic_ && !rb.colliders_.empty() && smallest > 0;
  body.setCcdMotionThreshold(ccd ? kCcdShare * smallest : 0.0f);
  body.setCcdSweptSphereRadius(ccd ? kCcdSphereShare * smallest : 0.0f);
  world_->addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  body.activate(true);
}

void PhysicsWorld::WithdrawBody(Rigidbody& rb) {
  world_->removeRigidBody(rb.body_.get());
}

void PhysicsWorld::RefreshProxy(btCollisionObject* o) {
  if (o && o->getBroadphaseHandle()) world_->refreshBroadphaseProxy(o);
}

// ---- filtering --------------------------------------------------------------------

bool PhysicsWorld::ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const {
  Rigidbody* ra = BodyOfObject(a);
  Rigidbody* rb = BodyOfObject(b);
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
  if (rb->compound_ && childIndex >= 0 && childIndex < static_cast<int>(rb->colliders_.size()))
    return rb->colliders_[childIndex];
  return rb->colliders_[0];
}

// ---- queries ----------------------------------------------------------------------

bool PhysicsWorld::QueryAccepts(const btCollisionObject* o, uint32_t layerMask,
                                bool hitTriggers) const {
  if (!o || (IsTriggerObject(o) && !hitTriggers)) return false;
  const int layer = LayerOf(o);
  return layer >= 0 && ((layerMask >> layer) & 1u) != 0;
}

void PhysicsWorld::FillHit(const btCollisionObject* o, int childIndex, const Vec3& point,
                           Vec3 normal, float distance, const Vec3& direction,
                           RaycastHit& hit) const {
  // Triangle meshes are two-sided; report the face the query came at.
  if (glm::dot(normal, direction) > 0) normal = -normal;
  const float length = glm::length(normal);
  hit.point = point;
  hit.normal = length > 0 ? normal / length : Vec3(0);
  hit.distance = distance;
  hit.collider = ColliderAt(o, childIndex);
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                              float maxDistance, uint32_t layerMask, RaycastHit& hitInfo,
                              bool hitTriggers) {
  hitInfo = {};
  if (!(radius > 0) || !ValidDirection(direction, maxDistance)) return false;
  const Vec3 dir = glm::normalize(direction);
  const float range = std::min(maxDistance, kQueryRange);
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(MakeTransform(origin, Quat(1, 0, 0, 0)));
  ObjectOverlapCallback overlaps(*this, &probe, layerMask, hitTriggers);
  world_->contactTest(&probe, overlaps);
  SweepCallback sweep(*this, overlaps.overlapped, layerMask, hitTriggers);
  world_->convexSweepTest(&sphere, MakeTransform(origin, Quat(1, 0, 0, 0)),
                          MakeTransform(origin + dir * range, Quat(1, 0, 0, 0)), sweep);
  if (!sweep.object) return false;
  FillHit(sweep.object, sweep.child, sweep.point, sweep.normal, sweep.m_closestHitFraction * range,
          dir, hitInfo);
  return true;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           uint32_t layerMask, RaycastHit& hitInfo, bool hitTriggers) {
  hitInfo = {};
  if (!ValidDirection(direction, maxDistance)) return false;
  const Vec3 dir = glm::normalize(direction);
  const float range = std::min(maxDistance, kQueryRange);
  const Vec3 to = origin + dir * range;
  RayCallback ray(*this, layerMask, hitTriggers);
  world_->rayTest(ToBt(origin), ToBt(to), ray);
  if (!ray.hasHit()) return false;
  const float fraction = ray.m_closestHitFraction;
  FillHit(ray.m_collisionObject, ray.child, origin + (to - origin) * fraction, ray.normal,
          fraction * range, dir, hitInfo);
  return true;
}

}  // namespace eng
