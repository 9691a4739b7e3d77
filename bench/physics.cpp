// Cost of the physics bridge against bare Bullet: the same boxes dropped on the
// same ground, stepped the same number of times. The bridge's figure includes
// pushing moved transforms in, writing poses back and the trigger diff.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Drops a grid of boxes on a static floor and times the steps, once through the engine's
// PhysicsWorld and once on Bullet directly. Run builds a fresh BridgeScene or BareScene for each
// iteration and passes it to a lambda that advances it by one step. Both scenes take their layout
// from BoxPosition and GroundWidth, so a change there keeps them comparable, while body settings
// are written out only in BareScene.
constexpr int kSteps = 100;  // two seconds: the fall, the landing and the rest
constexpr float kStep = 0.02f;
constexpr float kSpacing = 1.5f;
// The bridge's settings, repeated so bare Bullet simulates exactly the same bodies.
constexpr float kSleep = 0.1f;
constexpr float kBoxMargin = 0.04f;
// Bullet scales spin by (1 - damping)^dt each step. This value, about 0.049, makes that factor 1 /
// (1 + 0.02 * 0.05), or 1/1.001 a step.
const float kAngularDamping = 1.0f - std::pow(1.0f + kStep * 0.05f, -1.0f / kStep);

int Side(int count) {
  return static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
}

// Fills a square grid row by row. For 500 boxes the side is 23, so box 0 has x and z at (0 - 11.5)
// * 1.5 = -17.25; heights cycle through 1.0, 1.1 and 1.2.
eng::Vec3 BoxPosition(int i, int count) {
  const int side = Side(count);
  const float half = static_cast<float>(side) * 0.5f;
  return {(static_cast<float>(i % side) - half) * kSpacing, 1.0f + 0.1f * static_cast<float>(i % 3),
          (static_cast<float>(i / side) - half) * kSpacing};
}

float GroundWidth(int count) {
  return static_cast<float>(Side(count)) * kSpacing + 10.0f;
}

struct BridgeScene {
  eng::Scene scene;
  eng::PhysicsWorld& world = scene.System<eng::PhysicsWorld>();

  explicit BridgeScene(int count) {
    eng::GameObject* ground = scene.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<eng::BoxCollider>()->SetSize({GroundWidth(count), 1, GroundWidth(count)});
    for (int i = 0; i < count; ++i) {
      eng::GameObject* box = scene.CreateObject("Box");
      box->transform().SetPosition(BoxPosition(i, count));
      // No size or mass is set, so the bridge's defaults apply; BareScene spells out a 1 m cube of
      // mass 1.
      box->AddComponent<eng::BoxCollider>();
      box->AddComponent<eng::Rigidbody>();
    }
  }
};

struct BareScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Holds pointers to the four members above, so they must be declared first to outlive it.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape;
  btCollisionObject ground;
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  explicit BareScene(int count)
      : groundShape(btVector3(GroundWidth(count) * 0.5f, 0.5f, GroundWidth(count) * 0.5f)) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    groundShape.setMargin(kBoxMargin);
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    // A sleeping object is not active, so with forced updates off Bullet skips the floor's
    // bounding box each step.
    ground.forceActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(&ground);
    for (int i = 0; i < count; ++i) AddBox(BoxPosition(i, count));
  }

  void AddBox(const eng::Vec3& p) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
    shapes.back()->setMargin(kBoxMargin);
    btVector3 inertia;
    shapes.back()->calculateLocalInertia(1.0f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes.back().get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    body->setInterpolationWorldTransform(body->getWorldTransform());
    body->setSleepingThresholds(kSleep, kSleep);
    body->setDamping(0.0f, kAngularDamping);
    // Sweeping starts above 0.25 m of motion a step, or 12.5 m/s. The highest box falls 0.7 m and
    // lands at about 3.7 m/s, well below that.
    body->setCcdMotionThreshold(0.5f * 0.5f);
    body->setCcdSweptSphereRadius(0.8f * 0.5f);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
  }

  // The bodies and the floor are destroyed before the world, which holds raw pointers to them, so
  // they must leave it first.
  ~BareScene() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&ground);
  }
};

template <class World, class StepFn>
void Run(benchmark::State& state, StepFn step) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Only the stepping is timed. Each iteration needs a new world, since boxes already at rest
    // would make later ones cheaper.
    state.PauseTiming();
    auto w = std::make_unique<World>(count);
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) step(*w);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  // Items are steps, not boxes, so the rates for different sizes are steps per second.
  state.SetItemsProcessed(state.iterations() * kSteps);
  state.counters["boxes"] = count;
}

void BM_BridgeStep(benchmark::State& state) {
  Run<BridgeScene>(state, [](BridgeScene& w) { w.world.FixedStep(kStep); });
}

void BM_BareBulletStep(benchmark::State& state) {
  // Zero substeps makes Bullet take one step of exactly kStep, with no time carried over between
  // calls.
  Run<BareScene>(state, [](BareScene& w) { w.world.stepSimulation(kStep, 0, kStep); });
}

// Side by side for each size, so both see the same machine state.
BENCHMARK(BM_BareBulletStep)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeStep)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBulletStep)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeStep)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBulletStep)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeStep)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
