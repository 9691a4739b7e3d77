/*
 * Steps small scenes around one trigger box and checks how many enter, stay and exit callbacks
 * each side gets. TriggerScene builds the zone at the origin with a TriggerLog on it, which files
 * each callback under the name of the other collider's object. A test places bodies, advances the
 * world with Step or Seconds, and only then reads the counts. Between them the tests cover pairs
 * that end by movement, by disabling and by destruction, including from inside a callback.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "PhysicsScene.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {
namespace {

using eng::BoxCollider;
using eng::Collider;
using eng::Rigidbody;
using eng::Vec3;

// Counts the trigger callbacks its object receives, by the other collider's object.
class TriggerLog : public eng::Component {
 public:
  struct Counts {
    int enter = 0, stay = 0, exit = 0;
  };
  // Counts are keyed by name, not by object, so two objects with the same name add up in one
  // entry. The child collider test depends on this.
  void OnTriggerEnter(Collider& c) override { ++counts[c.gameObject().name()].enter; }
  void OnTriggerStay(Collider& c) override { ++counts[c.gameObject().name()].stay; }
  void OnTriggerExit(Collider& c) override { ++counts[c.gameObject().name()].exit; }
  // Looking up a name that was never met inserts zeros, so a test can ask about an object that
  // should have reported nothing.
  Counts of(const std::string& name) { return counts[name]; }
  std::map<std::string, Counts> counts;
};

struct TriggerScene : PhysicsScene {
  TriggerLog* zoneLog = nullptr;
  BoxCollider* zone = nullptr;

  TriggerScene() {
    eng::GameObject* z = scene.CreateObject("Zone");
    z->transform().SetPosition({0, 0, 0});
    zone = z->AddComponent<BoxCollider>();
    zone->SetSize({4, 2, 4});
    zone->SetIsTrigger(true);
    zoneLog = z->AddComponent<TriggerLog>();
  }

  // A box resting in the middle of the zone, held there without gravity.
  Rigidbody* Visitor(const std::string& name = "Visitor") {
    Rigidbody* rb = Box({0, 0, 0}, name);
    rb->SetUseGravity(false);
    return rb;
  }
};

TEST(Triggers, BodyFallingThroughGetsOneEnterStaysAndOneExitOnBothSides) {
  TriggerScene s;
  Rigidbody* box = s.Box({0, 3, 0}, "Faller");
  auto* boxLog = box->gameObject().AddComponent<TriggerLog>();
  int stepsInside = 0;
  for (int i = 0; i < 100; ++i) {
    s.Step();
    // The pair count is read after the step, so the step that delivers the enter counts as inside
    // and the one that delivers the exit does not. Ten steps inside would mean one enter and nine
    // stays, hence the minus one below.
    stepsInside += s.world().triggerPairCount() > 0 ? 1 : 0;
  }
  // The box must have dropped right through the zone, or no exit would be due yet.
  ASSERT_LT(box->transform().position().y, -5.0f);
  for (TriggerLog::Counts c : {s.zoneLog->of("Faller"), boxLog->of("Zone")}) {
    EXPECT_EQ(c.enter, 1);
    EXPECT_EQ(c.exit, 1);
    EXPECT_EQ(c.stay, stepsInside - 1);
    // Without a lower bound the stay check would also pass for a pair that lived a single step,
    // with zero stays.
    EXPECT_GT(c.stay, 3);
  }
}

// Neither the zone nor the post has a Rigidbody, and a pair needs one on at least one side to be
// reported.
TEST(Triggers, StaticColliderInAStaticTriggerReportsNothing) {
  TriggerScene s;
  eng::GameObject* post = s.scene.CreateObject("Post");
  post->AddComponent<BoxCollider>();
  s.Step(10);
  EXPECT_EQ(s.zoneLog->of("Post").enter, 0);
}

TEST(Triggers, KinematicAndSleepingBodiesAreNoticed) {
  TriggerScene s;
  Rigidbody* dormant = s.Box({10, 0, 0}, "Dormant");
  dormant->SetIsKinematic(true);
  s.Seconds(3.0f);  // long enough to fall asleep
  // The body is placed by its transform and gets no velocity, so the next step has to pick up the
  // new pose by itself.
  dormant->transform().SetPosition({0, 0, 0});
  s.Step();
  EXPECT_EQ(s.zoneLog->of("Dormant").enter, 1);
  // The zone moves onto a sleeping body.
  s.Ground({20, 1, 20})->transform().SetPosition({0, -10.5f, 0});
  Rigidbody* sleeper = s.Box({6, -9.5f, 0}, "Sleeper");
  s.Seconds(3.0f);
  // If the box were still awake, the enter below would say nothing about sleeping bodies.
  ASSERT_TRUE(sleeper->IsSleeping());
  // This one move both reaches the sleeper and leaves the kinematic body behind at the origin, so
  // a single step owes one enter and one exit.
  s.zone->transform().SetPosition({6, -9.5f, 0});
  s.Step();
  EXPECT_EQ(s.zoneLog->of("Sleeper").enter, 1);
  EXPECT_EQ(s.zoneLog->of("Dormant").exit, 1);
}

TEST(Triggers, ColliderOnAChildReportsToItsObjectAndToTheBodysObject) {
  TriggerScene s;
  eng::GameObject* parent = s.scene.CreateObject("Parent");
  parent->transform().SetPosition({0, 0, 0});
  auto* parentLog = parent->AddComponent<TriggerLog>();
  std::vector<TriggerLog*> childLogs;
  for (float x : {-0.5f, 0.5f}) {
    eng::GameObject* child = s.scene.CreateObject("Part", &parent->transform());
    child->transform().SetLocalPosition({x, 0, 0});
    child->AddComponent<eng::SphereCollider>()->SetRadius(0.3f);
    childLogs.push_back(child->AddComponent<TriggerLog>());
  }
  // The body sits on the parent, which has no collider of its own; the two spheres on the children
  // stand in for it.
  parent->AddComponent<Rigidbody>()->SetUseGravity(false);
  s.Step(5);
  // Two colliders, so two pairs with the zone; each reported once per step.
  EXPECT_EQ(s.zoneLog->of("Part").enter, 2);
  // Five steps give each collider one enter and four stays, and both land under the shared name: 2
  // x 4 = 8.
  EXPECT_EQ(s.zoneLog->of("Part").stay, 8);
  EXPECT_EQ(parentLog->of("Zone").enter, 2);
  for (TriggerLog* log : childLogs) {
    // A child hears only of its own collider, so it sees half of what the parent and the zone see.
    EXPECT_EQ(log->of("Zone").enter, 1);
    EXPECT_EQ(log->of("Zone").stay, 4);
  }
}

TEST(Triggers, LeavingTheWorldWhileInsideEndsThePairOnce) {
  struct Case {
    const char* how;
    void (*leave)(TriggerScene&, Rigidbody*);
    bool comesBack;
    int stays;  // a deferred destroy still takes part in that frame's step
  };
  const Case cases[] = {
      {"deactivated", [](TriggerScene&, Rigidbody* rb) { rb->gameObject().SetActive(false); }, true,
       2},
      {"collider disabled",
       [](TriggerScene&, Rigidbody* rb) {
         rb->gameObject().GetComponent<BoxCollider>()->SetEnabled(false);
       },
       true, 2},
      {"destroyed", [](TriggerScene& s, Rigidbody* rb) { s.scene.Destroy(&rb->gameObject()); },
       false, 3},
      {"destroyed at once",
       [](TriggerScene& s, Rigidbody* rb) { s.scene.DestroyImmediate(&rb->gameObject()); }, false,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TriggerScene s;
    Rigidbody* rb = s.Visitor();
    // Three steps inside make one enter and two stays, the base figure for the stays in the table.
    s.Step(3);
    ASSERT_EQ(s.zoneLog->of("Visitor").enter, 1);
    c.leave(s, rb);
    // Stepping on after the body has left would expose an exit that is delivered again.
    s.Step(3);
    EXPECT_EQ(s.zoneLog->of("Visitor").exit, 1);
    EXPECT_EQ(s.zoneLog->of("Visitor").stay, c.stays);
    EXPECT_EQ(s.world().triggerPairCount(), 0u);
    // In the destroyed cases rb no longer points to a live body, so nothing below may run for
    // them.
    if (!c.comesBack) continue;
    // Both switches are turned on whichever one the case turned off; the other already has that
    // value.
    rb->gameObject().SetActive(true);
    rb->gameObject().GetComponent<BoxCollider>()->SetEnabled(true);
    s.Step();
    EXPECT_EQ(s.zoneLog->of("Visitor").enter, 2);
  }
}

TEST(Triggers, DisablingTheTriggerItselfEndsItsPairs) {
  TriggerScene s;
  s.Visitor("A");
  s.Visitor("B");
  s.Step(2);
  s.zone->SetEnabled(false);
  // The exits are due inside SetEnabled itself, before any further step, and the steps after it
  // must not repeat them.
  EXPECT_EQ(s.zoneLog->of("A").exit, 1);
  EXPECT_EQ(s.zoneLog->of("B").exit, 1);
  s.Step(2);
  EXPECT_EQ(s.zoneLog->of("A").exit, 1);
}

// Game code reacting to a trigger may destroy what it touches, or switch the
// trigger off, while the callbacks of a step are still being delivered.
class Consumer : public eng::Component {
 public:
  void OnTriggerEnter(Collider& c) override {
    ++seen;
    // The other object is gone once this returns, so c must not be used after it.
    if (destroyOther) scene().DestroyImmediate(&c.gameObject());
    if (disableSelf) gameObject().GetComponent<BoxCollider>()->SetEnabled(false);
  }
  int seen = 0;
  bool destroyOther = false;
  bool disableSelf = false;
};

TEST(Triggers, CallbacksMayDestroyOrDisableDuringDelivery) {
  for (bool destroy : {true, false}) {
    TriggerScene s;
    auto* consumer = s.zone->gameObject().AddComponent<Consumer>();
    consumer->destroyOther = destroy;
    consumer->disableSelf = !destroy;
    for (const char* n : {"A", "B", "C"}) s.Visitor(n);
    s.Step(3);
    // Destroying one visitor leaves the callbacks for the other two to come, giving 3. Disabling
    // the zone on the first enter cancels the two still waiting, giving 1.
    EXPECT_EQ(consumer->seen, destroy ? 3 : 1);
    EXPECT_EQ(s.world().triggerPairCount(), 0u);
  }
}

TEST(Triggers, IgnoredPairIsNotReported) {
  TriggerScene s;
  Rigidbody* rb = s.Box({0, 10, 0}, "Visitor");
  rb->SetUseGravity(false);
  // The pair is ignored while the box is still high above the zone, so no step ever sees them
  // overlap without the rule in place.
  s.world().IgnoreCollision(*rb->gameObject().GetComponent<BoxCollider>(), *s.zone);
  rb->transform().SetPosition({0, 0, 0});
  s.Step(3);
  EXPECT_EQ(s.zoneLog->of("Visitor").enter, 0);
}

}  // namespace
}  // namespace physics_test
