#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <memory>

#include <btBulletDynamicsCommon.h>

#include "BulletBoxes.h"
#include "PhysicsScene.h"
#include "engine/core/Math.h"
#include "engine/physics/CreationSerial.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/OrderedConstraintSolver.h"
#include "engine/physics/OrderedDynamicsWorld.h"
#include "engine/physics/WatchedDispatcher.h"

// Bodies resting on the ground and pushed down every few steps (as obstacles with
// extra gravity are) go round the same states, and the world hands their steps back
// instead of working them out again. Everything that can break the round is thrown at
// a yard of them: a box dropped onto one, ground slid away under others, a body's mass
// changed, bodies removed and made anew, a push of another size, the ground taken away
// from under one whose contact points are owed. With the hand-back on
// and off, every body must be in the same state to the bit after every step.

namespace physics_test {
namespace {

using eng::Rigidbody;
using eng::Vec3;

constexpr int kSteps = 420;
constexpr int kDriftSteps = 150;
constexpr int kPushEvery = 10;
constexpr float kPush = -9.81f * 4.0f * 10.0f;  // four extra g over one step in ten
constexpr int kLedgeGoes = 352;

struct State {
  Vec3 position;
  eng::Quat rotation;
  Vec3 velocity;
  Vec3 angularVelocity;
  bool sleeping;
};

// Compares bits, so that a -0 against a +0 counts as the change it is.
bool SameBits(const State& a, const State& b) {
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return same(a.position, b.position) && same(a.rotation, b.rotation) &&
         same(a.velocity, b.velocity) && same(a.angularVelocity, b.angularVelocity) &&
         a.sleeping == b.sleeping;
}

std::string Describe(const State& s) {
  char text[256];
  std::snprintf(text, sizeof text, "at (%.9g, %.9g, %.9g) moving (%.9g, %.9g, %.9g)%s",
                s.position.x, s.position.y, s.position.z, s.velocity.x, s.velocity.y, s.velocity.z,
                s.sleeping ? " asleep" : "");
  return text;
}

class Yard {
 public:
  explicit Yard(bool replay) {
    s_.world().SetReplayRepeatedSteps(replay);
    s_.Ground();
    ledge_ = s_.Ground({4, 0.5f, 4});
    ledge_->transform().SetPosition({6, 0.25f, 4});
    // Squat, cubic and tall boxes on the ground, two on the ledge; all but the last
    // two are pushed down now and then, those two are left to fall asleep. Like the
    // game's obstacles most cannot turn; two can.
    const Vec3 sizes[] = {{1.6f, 0.6f, 1.6f}, {1, 1, 1}, {0.6f, 1.8f, 0.6f}, {2, 0.4f, 1.2f}};
    for (int i = 0; i < 8; ++i) {
      const Vec3 size = sizes[i % 4];
      Add({-7.0f + 2.2f * static_cast<float>(i), 0.5f * size.y, -3}, size);
    }
    Add({5.2f, 0.5f + 0.5f, 4}, {1, 1, 1});
    Add({6.8f, 0.5f + 0.3f, 4}, {1.6f, 0.6f, 1.6f});
    Add({-4, 0.5f, 3}, {1, 1, 1});
    Add({0, 0.3f, 3}, {1.6f, 0.6f, 1.6f});
    pushed_ = boxes_.size() - 2;
  }

  void Step(int step) {
    if (step % kPushEvery == 0) {
      const float push = step >= 330 ? kPush * 0.5f : kPush;
      for (size_t i = 0; i < pushed_ && i < boxes_.size(); ++i)
        if (boxes_[i]) boxes_[i]->AddForce({0, push, 0}, eng::ForceMode::Acceleration);
    }
    if (step == 120) s_.Box({4.1f, 6, -3}, "Dropped");
    if (step == 200) ledge_->transform().SetPosition({6.6f, 0.25f, 4});
    if (step == 260) boxes_[1]->SetMass(3);
    if (step == 300) {
      s_.scene.DestroyImmediate(&boxes_[4]->gameObject());
      boxes_[4] = nullptr;
      s_.Box({7, 0.5f, -6}, "Late");
    }
    s_.Step();
  }

  std::vector<State> States() const {
    std::vector<State> states;
    for (Rigidbody* rb : boxes_) {
      if (!rb) continue;
      states.push_back({rb->transform().position(), rb->transform().rotation(), rb->velocity(),
                        rb->angularVelocity(), rb->IsSleeping()});
    }
    return states;
  }

  uint64_t replayed() { return s_.world().replayedBodySteps(); }

 private:
  void Add(const Vec3& at, const Vec3& size) {
    Rigidbody* rb = s_.Box(at, "Box " + std::to_string(boxes_.size()), size);
    rb->SetFreezeRotation(boxes_.size() % 5 != 2);
    boxes_.push_back(rb);
  }

  PhysicsScene s_;
  eng::BoxCollider* ledge_ = nullptr;
  std::vector<Rigidbody*> boxes_;
  size_t pushed_ = 0;
};

TEST(RepeatedBodyStepsTest, HandedBackStepsLeaveEveryBodyExactlyWhereSteppingWould) {
  Yard handedBack(true);
  Yard stepped(false);
  for (int step = 0; step < kSteps; ++step) {
    handedBack.Step(step);
    stepped.Step(step);
    const std::vector<State> a = handedBack.States();
    const std::vector<State> b = stepped.States();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
      ASSERT_TRUE(SameBits(a[i], b[i])) << "step " << step << ", box " << i << ": handed back "
                                        << Describe(a[i]) << ", stepped " << Describe(b[i]);
  }
  EXPECT_EQ(stepped.replayed(), 0u);
  // Ten pushed bodies over most of the run: the hand-back must have carried much of it
  // for the comparison to mean anything.
  EXPECT_GT(handedBack.replayed(), 1000u);
}

// The same yard in Bullet's own terms, where more of the state can be seen: every
// body's pose, velocities, sleep clock and state, and every contact point with the
// impulses it carries into the next step.
class BulletYard {
 public:
  explicit BulletYard(bool replay)
      : dispatcher_(&config_),
        world_(&dispatcher_, &broadphase_, &solver_, &config_),
        parts_(world_) {
    world_.repeatedSteps().SetEnabled(replay);
    world_.setGravity({0, -9.81f, 0});
    parts_.Slab({0, -0.5f, 0}, {10, 0.5f, 10});
    ledge_ = parts_.Slab({6, 0.25f, 4}, {2, 0.25f, 2});
    const btVector3 halves[] = {{0.8f, 0.3f, 0.8f}, {0.5f, 0.5f, 0.5f}, {0.3f, 0.9f, 0.3f}};
    for (int i = 0; i < 8; ++i) {
      const btVector3 half = halves[i % 3];
      Add({-7.0f + 2.2f * static_cast<float>(i), half.y(), -3}, half, i % 4 != 3);
    }
    Add({5.2f, 0.5f + 0.5f, 4}, {0.5f, 0.5f, 0.5f}, true);
    // Two stacked, each pushed: they go round together but neither alone.
    Add({-2, 0.5f, 6}, {0.5f, 0.5f, 0.5f}, true);
    Add({-2, 1.5f, 6}, {0.5f, 0.5f, 0.5f}, true);
    // Slid along for a while, meeting a new state at every step, then pushed like the rest.
    Add({0, 0.5f, -7.5f}, {0.5f, 0.5f, 0.5f}, true);
    drifter_ = parts_.size() - 1;
    Add({-4, 0.5f, 3}, {0.5f, 0.5f, 0.5f}, true);
    pushed_ = parts_.size() - 1;
  }

  void Step(int step) {
    if (step < kDriftSteps) {
      parts_[drifter_].activate(true);
      parts_[drifter_].applyCentralForce({6, 0, 0});
    }
    if (step % kPushEvery == 0) {
      const float push = step >= 330 ? kPush * 0.5f : kPush;
      for (size_t i = 0; i < pushed_; ++i) {
        if (!parts_.boxes()[i]) continue;
        parts_[i].activate(true);
        parts_[i].applyCentralForce({0, push / parts_[i].getInvMass(), 0});
      }
    }
    if (step == 120) Add({4.1f, 6, -3}, {0.5f, 0.5f, 0.5f}, false);
    if (step == 200) {
      btTransform t = ledge_->getWorldTransform();
      t.setOrigin(t.getOrigin() + btVector3(0.4f, 0, 0));
      ledge_->setWorldTransform(t);
      world_.updateSingleAabb(ledge_);
    }
    if (step == 260) {
      btVector3 inertia;
      parts_[1].getCollisionShape()->calculateLocalInertia(3, inertia);
      parts_[1].setMassProps(3, inertia);
      parts_[1].updateInertiaTensor();
    }
    if (step == 300) {
      parts_.Remove(4);
      Add({7, 0.5f, -6}, {0.5f, 0.5f, 0.5f}, true);
    }
    if (step == kLedgeGoes) {
      owingBefore_ = world_.repeatedSteps().owingBodies();
      parts_.RemoveSlab(ledge_);
      owingAfter_ = world_.repeatedSteps().owingBodies();
    }
    world_.stepSimulation(1.0f / 50.0f, 0, 1.0f / 50.0f);
  }

  // Everything of the bodies a later step can read, as bytes.
  std::string BodyState() const {
    StateBytes bytes;
    for (const auto& b : parts_.boxes()) {
      if (!b) continue;
      bytes.Pose(b->getWorldTransform());
      bytes.Pose(b->getInterpolationWorldTransform());
      bytes.Vec(b->getLinearVelocity());
      bytes.Vec(b->getAngularVelocity());
      bytes.Vec(b->getInterpolationLinearVelocity());
      bytes.Put(b->getDeactivationTime());
      bytes.Put(b->getActivationState());
      bytes.Put(b->getHitFraction());
    }
    return bytes.out;
  }

  // Every contact point with the impulses it carries into the next step, once the
  // points owed are written.
  std::string ContactState() {
    world_.repeatedSteps().WriteOwedContacts();
    StateBytes bytes;
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
      const btPersistentManifold& m = *dispatcher_.getManifoldByIndexInternal(i);
      bytes.Put(eng::physics_internal::CreationSerial(*m.getBody0()));
      bytes.Put(eng::physics_internal::CreationSerial(*m.getBody1()));
      bytes.Put(m.getNumContacts());
      for (int j = 0; j < m.getNumContacts(); ++j) {
        const btManifoldPoint& p = m.getContactPoint(j);
        bytes.Vec(p.m_localPointA);
        bytes.Vec(p.m_localPointB);
        bytes.Vec(p.m_positionWorldOnA);
        bytes.Vec(p.m_normalWorldOnB);
        bytes.Vec(p.m_lateralFrictionDir1);
        for (btScalar v : {p.m_distance1, p.m_appliedImpulse, p.m_appliedImpulseLateral1,
                           p.m_appliedImpulseLateral2, p.m_prevRHS})
          bytes.Put(v);
      }
    }
    return bytes.out;
  }

  uint64_t replayed() const { return world_.repeatedSteps().replayedSteps(); }
  // Bodies owed contact points just before and after the ledge went.
  std::pair<size_t, size_t> owingAsLedgeWent() const { return {owingBefore_, owingAfter_}; }

 private:
  void Add(const btVector3& at, const btVector3& half, bool upright) {
    parts_.Box(at, half, {.upright = upright});
  }

  btDefaultCollisionConfiguration config_;
  eng::WatchedDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  eng::OrderedConstraintSolver solver_;
  eng::OrderedDynamicsWorld world_;
  BulletBoxes parts_;
  size_t owingBefore_ = 0;
  size_t owingAfter_ = 0;
  btCollisionObject* ledge_ = nullptr;
  size_t drifter_ = 0;
  size_t pushed_ = 0;
};

TEST(RepeatedBodyStepsTest, HandedBackStepsLeaveBulletInTheStateSteppingWould) {
  BulletYard handedBack(true);
  BulletYard stepped(false);
  for (int step = 0; step < kSteps; ++step) {
    handedBack.Step(step);
    stepped.Step(step);
    ASSERT_TRUE(handedBack.BodyState() == stepped.BodyState())
        << "first difference after step " << step;
    // Contact points are owed from one hand-back to the next; they are written out to
    // be compared only now and then, so that most steps start from points still owed.
    if (step % 25 == 24 || step == kSteps - 1) {
      ASSERT_TRUE(handedBack.ContactState() == stepped.ContactState())
          << "contacts differ after step " << step;
    }
  }
  EXPECT_EQ(stepped.replayed(), 0u);
  EXPECT_GT(handedBack.replayed(), 1000u);
  // The box on the ledge was owed its points when the ledge went, and had them written
  // into its manifold before Bullet gave the manifold up.
  const auto [before, after] = handedBack.owingAsLedgeWent();
  EXPECT_EQ(after + 1, before);
}

}  // namespace
}  // namespace physics_test
