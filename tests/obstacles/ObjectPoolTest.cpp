/*
 * Tests the pool that lends out objects made from templates and takes them back for reuse.
 * GetPool() hands out an idle object for a path or makes one, and AddPool() returns it at once or
 * after a delay, finding its store through the path in the object's ObjectPoolTag. The fixture
 * writes its own small templates to a temporary folder, so the results do not depend on the
 * shipped assets. The tests read the pool's maps directly to see when templates, stores and queues
 * come into being.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "obstacles/ObjectPool.h"
#include "obstacles/ObjectPoolTag.h"
#include "support/SceneFixture.h"

namespace {

using eng::GameObject;
using eng::ParticleSystem;
using eng::Vec3;
using testing_support::SceneTest;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr const char* kHit = "Effects/Hit";
constexpr const char* kGem = "Prefabs/UI/Chest Gem";

class ObjectPoolTest : public SceneTest {
 protected:
  ObjectPoolTest() {
    // The raised position and the scale of 2 differ from the defaults, so a restored template pose
    // can be told from a reset one. The child "Sparks" has its own particle system to show whether
    // clearing reaches below the top object.
    WriteFile(dir / "Effects/Hit.json", R"({"name": "Hit",
      "transform": {"position": [0, 0.5, 0], "rotation": [0, 0, 0], "scale": [2, 2, 2]},
      "components": [{"type": "ParticleSystem", "main": {"duration": 1, "loop": false}}],
      "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem"}]}]})");
    WriteFile(dir / "Prefabs/UI/Chest Gem.json",
              R"({"name": "Chest Gem", "components": [{"type": "Image"}]})");
    WriteFile(dir / "Prefabs/Dormant.json", R"({"name": "Dormant", "active": false})");
    // The resource root is shared by the whole process, so the destructor has to set it back for
    // the tests that follow.
    eng::Resources::SetRoot(dir.path());
    pool = scene.CreateObject("Object Pool")->AddComponent<ObjectPool>();
    holder = scene.CreateObject("Effect Holder");
    holder->transform().SetPosition({10, 0, 40});
  }
  // The destructor body runs before the members are destroyed, so the root has already left the
  // temporary folder when dir goes away.
  ~ObjectPoolTest() override { eng::Resources::SetRoot(HOLE_SOURCE_ASSETS); }

  // Looks the path up with find(), because operator[] would add an empty queue and upset the tests
  // that expect poolQueue to be empty.
  size_t Idle(const std::string& path) const {
    auto it = pool->poolQueue.find(path);
    return it == pool->poolQueue.end() ? 0 : it->second.size();
  }

  TempDir dir;
  ObjectPool* pool = nullptr;
  GameObject* holder = nullptr;
};

TEST_F(ObjectPoolTest, TheLivePoolIsKeptAndSurvivesSceneLoads) {
  EXPECT_EQ(ObjectPool::Instance, pool);
  EXPECT_TRUE(pool->gameObject().dontDestroyOnLoad());
  // A later pool takes over Instance although the first is still alive, and destroying the later
  // one leaves Instance null instead of handing it back to the first.
  auto* later = scene.CreateObject("Second Pool")->AddComponent<ObjectPool>();
  EXPECT_EQ(ObjectPool::Instance, later);
  scene.DestroyImmediate(&later->gameObject());
  EXPECT_EQ(ObjectPool::Instance, nullptr);
}

TEST_F(ObjectPoolTest, FirstTakeMakesAnObjectAndTheFirstGiveBackMakesItsStore) {
  GameObject* hit = pool->GetPool(kHit, &holder->transform());
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->transform().parent(), &holder->transform());
  EXPECT_EQ(hit->transform().localPosition(), Vec3(0, 0.5f, 0));
  EXPECT_EQ(hit->transform().localScale(), Vec3(2, 2, 2));
  ASSERT_TRUE(hit->GetComponent<ObjectPoolTag>());
  EXPECT_EQ(hit->GetComponent<ObjectPoolTag>()->ResourcePath, kHit);
  EXPECT_TRUE(pool->resources.contains(kHit));
  // Taking an object only caches its template; the store and the queue for a path are made when
  // something is first given back.
  EXPECT_TRUE(pool->poolRoot.empty());
  EXPECT_TRUE(pool->poolQueue.empty());

  // With a delay of 0 the object is stored inside the call, so no frame has to run before the
  // checks. Its world position is the holder's (10, 0, 40) plus the local (0, 0.5, 0), which
  // moving under the store must not change.
  pool->AddPool(hit, 0);
  ASSERT_TRUE(pool->poolRoot.contains(kHit));
  GameObject* store = pool->poolRoot[kHit].Get();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->name(), kHit);
  EXPECT_EQ(store->transform().parent(), &pool->transform());
  EXPECT_EQ(hit->transform().parent(), &store->transform());
  EXPECT_FALSE(hit->activeSelf());
  EXPECT_EQ(Idle(kHit), 1u);
  // Given back in world space: it stays where it was on screen or in the world.
  EXPECT_EQ(hit->transform().position(), Vec3(10, 0.5f, 40));
}

TEST_F(ObjectPoolTest, ObjectsComeBackOutOldestFirst) {
  GameObject* a = pool->GetPool(kGem, nullptr);
  GameObject* b = pool->GetPool(kGem, nullptr);
  ASSERT_NE(a, b);
  pool->AddPool(a, 0);
  // A negative delay acts like 0: b is queued at once, behind a.
  pool->AddPool(b, -1);
  EXPECT_EQ(pool->GetPool(kGem, nullptr), a);
  EXPECT_EQ(pool->GetPool(kGem, nullptr), b);
  // The store exists but is empty: a new object is made.
  GameObject* c = pool->GetPool(kGem, nullptr);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(Idle(kGem), 0u);
  // An emptied store is kept, so its path still has just the one.
  EXPECT_EQ(pool->poolRoot.size(), 1u);
}

TEST_F(ObjectPoolTest, ReusedObjectGetsTheTemplatePoseUnderItsNewParentAndNoOldParticles) {
  GameObject* hit = pool->GetPool(kHit, &holder->transform());
  auto* particles = hit->GetComponent<ParticleSystem>();
  auto* sparks = hit->Find("Sparks")->GetComponent<ParticleSystem>();
  RunFor(0.5f);
  ASSERT_GT(particles->particleCount(), 0);
  ASSERT_GT(sparks->particleCount(), 0);
  // Position, scale and rotation are all changed before the object goes back, to show which of
  // them reuse restores: the first two come from the template, the rotation does not.
  hit->transform().SetLocalPosition({3, 3, 3});
  hit->transform().SetLocalScale({5, 5, 5});
  hit->transform().SetLocalEulerAngles({0, 90, 0});
  pool->AddPool(hit, 0);

  GameObject* popup = scene.CreateObject("End Popup");
  // The popup is far away and scaled by half to prove that the template pose is applied as local
  // values. The object was last at (13, 3, 43) in the world; under the popup it must be at local
  // (0, 0.5, 0), wherever that lies.
  popup->transform().SetPosition({500, 900, 0});
  popup->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  EXPECT_EQ(pool->GetPool(kHit, &popup->transform()), hit);
  EXPECT_EQ(hit->transform().parent(), &popup->transform());
  EXPECT_EQ(hit->transform().localPosition(), Vec3(0, 0.5f, 0));
  EXPECT_EQ(hit->transform().localScale(), Vec3(2, 2, 2));
  EXPECT_NEAR(hit->transform().eulerAngles().y, 90, 1e-3f) << "its rotation is kept";
  EXPECT_TRUE(hit->activeInHierarchy());
  // No frame has run since the object was taken, so zero here means that reuse itself cleared the
  // old particles, in the child system as well.
  EXPECT_EQ(particles->particleCount(), 0);
  EXPECT_EQ(sparks->particleCount(), 0);
  EXPECT_TRUE(particles->isPlaying()) << "switched on, it plays again";
}

TEST_F(ObjectPoolTest, TimedGiveBackWaitsOnThePoolsOwnSequence) {
  GameObject* hit = pool->GetPool(kHit, &holder->transform());
  pool->AddPool(hit, 0.5f);
  // The two runs fall on either side of the 0.5 s delay: after 0.45 s the object is still out,
  // after 0.55 s it is stored.
  RunFor(0.45f);
  EXPECT_TRUE(hit->activeSelf());
  EXPECT_EQ(hit->transform().parent(), &holder->transform());
  EXPECT_EQ(Idle(kHit), 0u);
  RunFor(0.1f);
  EXPECT_FALSE(hit->activeSelf());
  EXPECT_EQ(Idle(kHit), 1u);

  // The wait belongs to the pool: destroying the effect's old parent does not stop it,
  // and an object destroyed meanwhile is simply not stored.
  GameObject* a = pool->GetPool(kHit, &holder->transform());
  GameObject* b = pool->GetPool(kHit, &holder->transform());
  pool->AddPool(a, 0.2f);
  pool->AddPool(b, 0.2f);
  scene.Destroy(b);
  RunFor(0.3f);
  // The earlier effect was idle, so a took it and emptied the queue, while b had to be newly made.
  // Only a comes back, which makes the count 1 and not 2.
  EXPECT_EQ(Idle(kHit), 1u);
  EXPECT_EQ(a->transform().parent(), &pool->poolRoot[kHit]->transform());
}

TEST_F(ObjectPoolTest, AnObjectThePoolDidNotMakeIsDestroyedAtOnce) {
  GameObject* stranger = scene.CreateObject("Stranger");
  // The Ref turns false once its object is destroyed, which the raw pointer could not show.
  eng::Ref<GameObject> ref(stranger);
  pool->AddPool(stranger, 0);
  EXPECT_FALSE(ref) << "destroyed immediately, not at the end of the frame";
  EXPECT_TRUE(pool->poolRoot.empty());
  EXPECT_TRUE(pool->poolQueue.empty());
  // Null is ignored on both routes, at once and after a delay; running 1.1 s lets the one-second
  // wait finish before the queues are checked.
  pool->AddPool(nullptr, 0);
  pool->AddPool(nullptr, 1);
  RunFor(1.1f);
  EXPECT_TRUE(pool->poolQueue.empty());
}

TEST_F(ObjectPoolTest, NewObjectStartsAsItsTemplateIsAndIdleOnesDestroyedElsewhereAreSkipped) {
  GameObject* dormant = pool->GetPool("Prefabs/Dormant", nullptr);
  ASSERT_TRUE(dormant);
  // A new object keeps its template's inactive state, whereas one taken back out of a store is
  // switched on.
  EXPECT_FALSE(dormant->activeSelf());

  GameObject* a = pool->GetPool(kGem, nullptr);
  GameObject* b = pool->GetPool(kGem, nullptr);
  pool->AddPool(a, 0);
  pool->AddPool(b, 0);
  // Here a is at the head of the queue when it is destroyed, so GetPool() has to pass over the
  // dead entry and return b, not null or a new object.
  scene.DestroyImmediate(a);
  EXPECT_EQ(pool->GetPool(kGem, nullptr), b);
}

TEST_F(ObjectPoolTest, AMissingTemplateIsLookedUpOnce) {
  EXPECT_EQ(pool->GetPool("Effects/Nothing", nullptr), nullptr);
  // Presence is asserted first, since reading through operator[] would itself add a null entry.
  // The stored null makes later calls fail without another look, even after the file has appeared.
  ASSERT_TRUE(pool->resources.contains("Effects/Nothing"));
  EXPECT_EQ(pool->resources["Effects/Nothing"], nullptr);
  WriteFile(dir / "Effects/Nothing.json", R"({"name": "Nothing"})");
  EXPECT_EQ(pool->GetPool("Effects/Nothing", nullptr), nullptr);
}

}  // namespace
