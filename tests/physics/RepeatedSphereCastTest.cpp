/*
 * Checks that a sphere cast which may reuse its earlier answer finds the same thing as one swept
 * afresh, and that the world reports when a reuse would be wrong. The first test works through a
 * list of changes to one scene in order, steps after each, and puts both casts to the world side
 * by side. The second leaves the probe out and asks the world directly, with a stamp, a layer mask
 * and a box of space.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PhysicsScene.h"
#include "engine/physics/RepeatedSphereCast.h"

namespace physics_test {
namespace {

using eng::Vec3;

constexpr Vec3 kDown{0, -1, 0};
constexpr int kGroundLayer = 9;
constexpr uint32_t kGroundMask = 1u << kGroundLayer;

// A probe standing above a ground slab, as an obstacle's is: reaches 0.4 below the
// slab's top when the slab is where it starts.
struct ProbeScene : PhysicsScene {
  eng::BoxCollider* ground = Ground({4, 1, 4}, kGroundLayer);
  eng::BoxCollider* far = Ground({4, 1, 4}, kGroundLayer);
  // Lives as long as the scene, so whatever it keeps from one cast is still there for the next.
  eng::RepeatedSphereCast probe;
  Vec3 origin{0, 1, 0};

  ProbeScene() { far->transform().SetPosition({40, -0.5f, 0}); }
  // Probe and Fresh must pass the same origin, radius, direction, distance and mask, or their
  // answers could differ for reasons that have nothing to do with reuse.
  bool Probe(eng::RaycastHit& hit) {
    return probe.Cast(world(), origin, 0.4f, kDown, 1, kGroundMask, hit);
  }
  bool Fresh(eng::RaycastHit& hit) {
    return world().SphereCast(origin, 0.4f, kDown, 1, kGroundMask, hit);
  }
};

TEST(RepeatedSphereCast, AnswersAsAFreshSweepThroughEveryChangeOfTheWorld) {
  ProbeScene s;
  eng::Transform& g = s.ground->transform();
  eng::GameObject* plank = nullptr;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"ground lowered out of reach",
       [&] {
         // The slab's top drops to -1, while the sphere's lowest point reaches 1 - 1 - 0.4 = -0.4,
         // so the cast misses.
         g.SetPosition({0, -1.5f, 0});
       }},
      {"ground raised back",
       [&] {
         g.SetPosition({0, -0.5f, 0});
       }},
      {"far ground moved",
       [&] {
         s.far->transform().SetPosition({40, -3, 0});
       }},
      {"ground switched off", [&] { s.ground->SetEnabled(false); }},
      {"ground switched on", [&] { s.ground->SetEnabled(true); }},
      {"ground put on another layer", [&] { s.ground->gameObject().SetLayer(3); }},
      {"ground back on its layer", [&] { s.ground->gameObject().SetLayer(kGroundLayer); }},
      {"ground narrowed away from under the probe",
       [&] {
         // A width of 4 scaled by 0.05 is 0.2, so the slab spans x 1.4 to 1.6 and the sphere,
         // spanning -0.4 to 0.4, passes it by.
         g.SetLocalScale({0.05f, 1, 1});
         g.SetPosition({1.5f, -0.5f, 0});
       }},
      {"a plank laid under the probe",
       [&] {
         plank = s.scene.CreateObject("Plank");
         plank->SetLayer(kGroundLayer);
         plank->transform().SetPosition({0, 0.2f, 0});
         plank->AddComponent<eng::BoxCollider>()->SetSize({2, 0.1f, 2});
       }},
      {"the plank made a trigger",
       [&] { plank->GetComponent<eng::BoxCollider>()->SetIsTrigger(true); }},
      {"the plank destroyed", [&] { s.scene.DestroyImmediate(plank); }},
      {"the probe moved over the far ground",
       [&] {
         // The far slab was lowered to -3 earlier in the list, so its top is at -2.5, out of
         // reach. The changes build on one another and depend on their order.
         s.origin = {40, 1, 0};
       }},
      {"a body dropped onto the far ground",
       [&] {
         s.Box({40, 3, 0})->gameObject().SetLayer(kGroundLayer);
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    // Many steps after one change let an answer be reused again and again, and let the dropped
    // body fall through the swept space while the casts go on.
    for (int step = 0; step < 40; ++step) {
      s.Step();
      eng::RaycastHit repeated, fresh;
      const bool found = s.Probe(repeated);
      ASSERT_EQ(found, s.Fresh(fresh));
      EXPECT_EQ(repeated.collider, fresh.collider);
    }
  }
}

TEST(RepeatedSphereCast, TheWorldTellsWhenAnAnswerMayHaveChanged) {
  ProbeScene s;
  s.Step();
  eng::PhysicsWorld& w = s.world();
  // Encloses the slab's top and the whole of the probe's sweep, which spans y -0.4 to 1.4.
  const Vec3 lo{-1, -1, -1}, hi{1, 2, 1};
  uint64_t stamp = w.QueryStamp();
  s.far->transform().SetPosition({40, -2, 0});
  s.Step(5);
  EXPECT_FALSE(w.QueryMayDiffer(stamp, kGroundMask, lo, hi)) << "far away";
  s.ground->transform().SetPosition({0, -0.6f, 0});
  s.Step();
  EXPECT_TRUE(w.QueryMayDiffer(stamp, kGroundMask, lo, hi)) << "under the probe";
  EXPECT_FALSE(w.QueryMayDiffer(stamp, 1u << 3, lo, hi)) << "on another layer";
  stamp = w.QueryStamp();
  EXPECT_FALSE(w.QueryMayDiffer(stamp, kGroundMask, lo, hi));
  s.Box({40, 3, 0})->gameObject().SetLayer(3);
  s.Step();
  // The body is 40 away from the box asked about, yet its layer alone makes the answer doubtful:
  // distance rules out a moved static slab, but not a body.
  EXPECT_TRUE(w.QueryMayDiffer(stamp, 1u << 3, lo, hi)) << "a body is on the layer";
  EXPECT_FALSE(w.QueryMayDiffer(stamp, kGroundMask, lo, hi));
  // A stamp taken in a world made earlier says nothing about this one.
  ProbeScene later;
  later.Step();
  EXPECT_TRUE(later.world().QueryMayDiffer(stamp, kGroundMask, lo, hi));
}

}  // namespace
}  // namespace physics_test
