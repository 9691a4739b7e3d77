#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/OrderedConstraintSolver.h"
#include "engine/physics/OrderedDynamicsWorld.h"

#include "BulletBoxes.h"

// The world walks its bodies in its own way where Bullet walks every object of the
// world (kinematic velocities, gravity, motion prediction, boxes, the look-ahead for
// fast bodies, sleep clocks), leaving sleeping ones alone. A yard where bodies settle, fall asleep,
// are swept awake by a kinematic paddle, are pushed and are put to sleep with a push still on them
// is stepped twice: by the world as it is and by the same world with Bullet's own passes put back.
// Every body must be in the same state to the bit after every step.

namespace physics_test {
namespace {

constexpr int kSteps = 480;
constexpr btScalar kStep = 1.0f / 50.0f;

bool SameBits(const btTransform& a, const btTransform& b) {
  for (int r = 0; r < 3; ++r)
    if (std::memcmp(a.getBasis()[r].m_floats, b.getBasis()[r].m_floats, 3 * sizeof(btScalar)))
      return false;
  return std::memcmp(a.getOrigin().m_floats, b.getOrigin().m_floats, 3 * sizeof(btScalar)) == 0;
}

// The world with Bullet's own walks over every object. It also checks, where the
// world's look-ahead for fast bodies takes each awake body's next pose from the motion
// prediction, that working it out afresh gives the same.
class BulletPassesWorld : public eng::OrderedDynamicsWorld {
 public:
  using OrderedDynamicsWorld::OrderedDynamicsWorld;
  void applyGravity() override { btDiscreteDynamicsWorld::applyGravity(); }
  void synchronizeMotionStates() override { btDiscreteDynamicsWorld::synchronizeMotionStates(); }

  int predictionsChecked = 0;
  int predictionsDiffering = 0;
  int predictiveContacts = 0;

 protected:
  void saveKinematicState(btScalar timeStep) override {
    btDiscreteDynamicsWorld::saveKinematicState(timeStep);
  }
  void predictUnconstraintMotion(btScalar timeStep) override {
    awake_.resize(0);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (m_nonStaticRigidBodies[i]->isActive()) awake_.push_back(m_nonStaticRigidBodies[i]);
    btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
  }
  void updateAabbs() override { btCollisionWorld::updateAabbs(); }
  void updateActivationState(btScalar timeStep) override {
    btDiscreteDynamicsWorld::updateActivationState(timeStep);
  }
  void createPredictiveContacts(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody& body = *m_nonStaticRigidBodies[i];
      body.setHitFraction(1);
      if (!body.isActive() || body.isStaticOrKinematicObject()) continue;
      btTransform next;
      body.predictIntegratedTransform(timeStep, next);
      ++predictionsChecked;
      if (!SameBits(next, body.getInterpolationWorldTransform())) ++predictionsDiffering;
    }
    OrderedDynamicsWorld::createPredictiveContacts(timeStep);
    predictiveContacts += m_predictiveManifolds.size();
  }
};

class Yard {
 public:
  explicit Yard(bool bulletPasses)
      : dispatcher_(&config_),
        world_(bulletPasses ? std::make_unique<BulletPassesWorld>(&dispatcher_, &broadphase_,
                                                                  &solver_, &config_)
                            : std::make_unique<eng::OrderedDynamicsWorld>(
                                  &dispatcher_, &broadphase_, &solver_, &config_)),
        parts_(*world_) {
    world_->setGravity({0, -9.81f, 0});
    // As the bridge has it: boxes of sleeping bodies are left alone.
    world_->setForceUpdateAllAabbs(false);
    parts_.Slab({0, -0.5f, 0}, {12, 0.5f, 12});
    // A row of boxes to be swept, a stack of three, and loners that are only pushed.
    for (int i = 0; i < 6; ++i)
      Add({-6.0f + 2.0f * static_cast<btScalar>(i), 0.5f, 0}, {0.5f, 0.5f, 0.5f}, i % 2 == 0);
    for (int i = 0; i < 3; ++i)
      Add({0, 0.4f + 0.8f * static_cast<btScalar>(i), 6}, {0.4f, 0.4f, 0.4f}, false);
    Add({-6, 0.3f, -6}, {0.8f, 0.3f, 0.8f}, true);
    Add({6, 0.9f, -6}, {0.3f, 0.9f, 0.3f}, false);
    Add({3, 4, -3}, {0.5f, 0.5f, 0.5f}, false);
    // Fast enough for the look-ahead that keeps it from passing through the ground.
    Add({-3, 9, -3}, {0.5f, 0.5f, 0.5f}, false);
    parts_[parts_.size() - 1].setLinearVelocity({0, -25, 0});
    paddleShape_ = std::make_unique<btBoxShape>(btVector3(0.3f, 0.8f, 1.5f));
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, paddleShape_.get());
    info.m_startWorldTransform.setOrigin({-9, 0.8f, 0});
    paddle_ = std::make_unique<btRigidBody>(info);
    // Kinematic without the static mark Bullet gives a massless body, as the bridge has it.
    paddle_->setCollisionFlags(
        (paddle_->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
        btCollisionObject::CF_KINEMATIC_OBJECT);
    world_->addRigidBody(paddle_.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  }

  ~Yard() { world_->removeRigidBody(paddle_.get()); }

  void Step(int step) {
    // The paddle waits until the row has gone to sleep, then sweeps through it.
    if (step >= 160 && step < 320) {
      btTransform t = paddle_->getWorldTransform();
      t.setOrigin(t.getOrigin() + btVector3(0.12f, 0, 0));
      paddle_->setWorldTransform(t);
      paddle_->activate(true);
    }
    if (step % 10 == 0 && step < 400) {
      btRigidBody& loner = parts_[9];
      loner.activate(true);
      loner.applyCentralForce({0, -40.0f / loner.getInvMass(), 0});
    }
    if (step == 360) {
      // Put to sleep with a push still on it: it acts if the body wakes in that step.
      btRigidBody& top = parts_[8];
      top.applyCentralForce({3.0f / top.getInvMass(), 0, 0});
      top.setLinearVelocity({0, 0, 0});
      top.setAngularVelocity({0, 0, 0});
      top.setActivationState(ISLAND_SLEEPING);
    }
    if (step == 420) parts_[6].activate(true);
    world_->stepSimulation(kStep, 0, kStep);
  }

  // What a later step can read, as bytes. A sleeping body's interpolated pose is left
  // out: it is rewritten before anything reads it.
  std::string State() const {
    StateBytes bytes;
    auto body = [&](const btRigidBody& b) {
      bytes.Pose(b.getWorldTransform());
      if (b.isActive()) bytes.Pose(b.getInterpolationWorldTransform());
      bytes.Vec(b.getLinearVelocity());
      bytes.Vec(b.getAngularVelocity());
      bytes.Vec(b.getInterpolationLinearVelocity());
      bytes.Vec(b.getInterpolationAngularVelocity());
      bytes.Vec(b.getTotalForce());
      bytes.Vec(b.getTotalTorque());
      bytes.Put(b.getDeactivationTime());
      bytes.Put(b.getHitFraction());
      bytes.Put(b.getActivationState());
    };
    body(*paddle_);
    for (const auto& b : parts_.boxes()) body(*b);
    // Contacts by the pair of objects they join: the order Bullet keeps them in follows
    // the order boxes were brought up to date, which is no outcome.
    std::vector<std::string> manifolds;
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
      const btPersistentManifold& m = *dispatcher_.getManifoldByIndexInternal(i);
      StateBytes contacts;
      contacts.Put(m.getBody0()->getUserIndex2());
      contacts.Put(m.getBody1()->getUserIndex2());
      for (int j = 0; j < m.getNumContacts(); ++j) {
        const btManifoldPoint& p = m.getContactPoint(j);
        contacts.Vec(p.m_positionWorldOnA);
        contacts.Vec(p.m_normalWorldOnB);
        contacts.Put(p.m_distance1);
        contacts.Put(p.m_appliedImpulse);
        contacts.Put(p.m_appliedImpulseLateral1);
      }
      manifolds.push_back(contacts.out);
    }
    std::sort(manifolds.begin(), manifolds.end());
    for (const std::string& m : manifolds) bytes.out += m;
    return bytes.out;
  }

  const eng::OrderedDynamicsWorld& world() const { return *world_; }

  int sleeping() const {
    int n = 0;
    for (const auto& b : parts_.boxes()) n += b->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
    return n;
  }

 private:
  void Add(const btVector3& at, const btVector3& half, bool upright) {
    parts_.Box(at, half,
               {.upright = upright,
                .sweptShare = 0.4f,
                .linearDamping = 0.05f,
                .angularDamping = 0.2f,
                .linearSleeping = 0.1f,
                .angularSleeping = 0.1f});
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  eng::OrderedConstraintSolver solver_;
  std::unique_ptr<btCollisionShape> paddleShape_;
  std::unique_ptr<btRigidBody> paddle_;
  std::unique_ptr<eng::OrderedDynamicsWorld> world_;
  BulletBoxes parts_;
};

TEST(WorldPassesTest, SkippingSleepingBodiesLeavesBulletInTheStateItsOwnPassesWould) {
  Yard own(false);
  Yard bullet(true);
  int mostAsleep = 0;
  for (int step = 0; step < kSteps; ++step) {
    own.Step(step);
    bullet.Step(step);
    ASSERT_TRUE(own.State() == bullet.State()) << "first difference after step " << step;
    mostAsleep = std::max(mostAsleep, own.sleeping());
  }
  // The comparison means something only if much of the yard slept for a while.
  EXPECT_GE(mostAsleep, 8);
  const auto& checked = static_cast<const BulletPassesWorld&>(bullet.world());
  EXPECT_GT(checked.predictionsChecked, 1000);
  EXPECT_EQ(checked.predictionsDiffering, 0);
  EXPECT_GT(checked.predictiveContacts, 0);
}

// Bodies are kept in creation order without being looked at on every step; a body
// leaving (Bullet moves the last one into its place) or coming back must restore it.
TEST(WorldPassesTest, BodiesStayInCreationOrderAsTheyComeAndGo) {
  struct OrderSeen : eng::OrderedDynamicsWorld {
    using OrderedDynamicsWorld::OrderedDynamicsWorld;
    bool InOrder() const {
      for (int i = 1; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i - 1]->getUserIndex2() >
            m_nonStaticRigidBodies[i]->getUserIndex2())
          return false;
      return true;
    }
  };
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  eng::OrderedConstraintSolver solver;
  OrderSeen world(&dispatcher, &broadphase, &solver, &config);
  btBoxShape shape({0.5f, 0.5f, 0.5f});
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < 5; ++i) {
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &shape);
    info.m_startWorldTransform.setOrigin({3.0f * static_cast<btScalar>(i), 0, 0});
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
  }
  world.stepSimulation(kStep, 0, kStep);
  ASSERT_TRUE(world.InOrder());
  world.removeRigidBody(bodies[1].get());
  world.stepSimulation(kStep, 0, kStep);
  EXPECT_TRUE(world.InOrder()) << "after a body left";
  world.addRigidBody(bodies[1].get());
  world.stepSimulation(kStep, 0, kStep);
  EXPECT_TRUE(world.InOrder()) << "after it came back";
  for (auto& b : bodies) world.removeRigidBody(b.get());
}

}  // namespace
}  // namespace physics_test
