#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "support/SceneFixture.h"

namespace {

// Rescues its object's child when destroyed: the child would leave a subtree the scene has
// already listed for freeing.
class Rescuer : public eng::Component {
 public:
  void OnDestroy() override { child->SetParent(haven); }
  eng::Transform* child = nullptr;
  eng::Transform* haven = nullptr;
};

class HierarchyWalkTest : public testing_support::SceneTest {};

TEST_F(HierarchyWalkTest, ReparentingWhileASubtreeIsDestroyedIsRefusedInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "the assertion is in debug builds only";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        eng::GameObject* doomed = scene.CreateObject("Doomed");
        eng::GameObject* child = scene.CreateObject("Child", &doomed->transform());
        auto* r = doomed->AddComponent<Rescuer>();
        r->child = &child->transform();
        r->haven = &scene.CreateObject("Haven")->transform();
        scene.DestroyImmediate(doomed);
      },
      "reparenting while a hierarchy is being walked");
  // Outside a walk, reparenting is as free as ever.
  eng::GameObject* a = scene.CreateObject("A");
  eng::GameObject* b = scene.CreateObject("B");
  b->transform().SetParent(&a->transform());
  EXPECT_EQ(b->transform().parent(), &a->transform());
  EXPECT_FALSE(scene.WalkingHierarchy());
#endif
}

}  // namespace
