#pragma once

#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace physics_test {

// A yard's state written out as bytes, so that two yards can be compared to the bit.
struct StateBytes {
  std::string out;
  template <typename T>
  void Put(const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void Vec(const btVector3& v) {
    out.append(reinterpret_cast<const char*>(v.m_floats), 3 * sizeof(btScalar));
  }
  void Pose(const btTransform& t) {
    for (int r = 0; r < 3; ++r) Vec(t.getBasis().getRow(r));
    Vec(t.getOrigin());
  }
};

// How a yard's box is made: of mass 1, upright ones cannot tip over, and one fast
// enough sweeps ahead with a sphere of `sweptShare` of its smallest half-extent.
struct BoxMaking {
  bool upright = false;
  btScalar sweptShare = 0.8f;
  btScalar linearDamping = 0;
  btScalar angularDamping = 0;
  // Bullet's own defaults.
  btScalar linearSleeping = 0.8f;
  btScalar angularSleeping = 1.0f;
};

// The static slabs and boxes a yard puts into a Bullet world, held together and taken
// out of the world again when the yard goes: declare it after the world.
class BulletBoxes {
 public:
  explicit BulletBoxes(btDynamicsWorld& world) : world_(world) {}
  BulletBoxes(const BulletBoxes&) = delete;
  BulletBoxes& operator=(const BulletBoxes&) = delete;
  ~BulletBoxes() {
    for (auto& b : boxes_)
      if (b) world_.removeRigidBody(b.get());
    for (auto& o : statics_) world_.removeCollisionObject(o.get());
  }

  btCollisionObject* Slab(const btVector3& at, const btVector3& half) {
    shapes_.push_back(std::make_unique<btBoxShape>(half));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes_.back().get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    o->forceActivationState(ISLAND_SLEEPING);
    world_.addCollisionObject(o.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    statics_.push_back(std::move(o));
    return statics_.back().get();
  }

  btRigidBody& Box(const btVector3& at, const btVector3& half, const BoxMaking& making) {
    shapes_.push_back(std::make_unique<btBoxShape>(half));
    btVector3 inertia;
    shapes_.back()->calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shapes_.back().get(), inertia);
    info.m_startWorldTransform.setOrigin(at);
    info.m_linearDamping = making.linearDamping;
    info.m_angularDamping = making.angularDamping;
    info.m_linearSleepingThreshold = making.linearSleeping;
    info.m_angularSleepingThreshold = making.angularSleeping;
    auto body = std::make_unique<btRigidBody>(info);
    if (making.upright) body->setAngularFactor(0);
    const btScalar smallest = half[half.minAxis()];
    body->setCcdMotionThreshold(0.5f * smallest);
    body->setCcdSweptSphereRadius(making.sweptShare * smallest);
    world_.addRigidBody(body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    boxes_.push_back(std::move(body));
    return *boxes_.back();
  }

  // Taken out of the world; its place stays, empty.
  void Remove(size_t box) {
    world_.removeRigidBody(boxes_[box].get());
    boxes_[box].reset();
  }

  const std::vector<std::unique_ptr<btRigidBody>>& boxes() const { return boxes_; }
  btRigidBody& operator[](size_t box) const { return *boxes_[box]; }
  size_t size() const { return boxes_.size(); }

 private:
  btDynamicsWorld& world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<std::unique_ptr<btRigidBody>> boxes_;
};

}  // namespace physics_test
