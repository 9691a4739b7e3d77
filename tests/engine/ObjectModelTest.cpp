/*
 * Checks the lifecycle, activation, search and transform rules of scene objects. Small components
 * append their hook calls to one global list, and the tests compare that list, or positions in it,
 * with the order expected. Frames(n) advances the scene, which separates what happens inside a
 * call from what waits for a frame. The transform tests read poses before and after changes higher
 * up the tree and check that position, rotation, matrix and version number agree.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Template.h"
#include "support/SceneFixture.h"

namespace {

// Global so that hooks of different objects land in one sequence. It outlives a test, which is why
// SetUp empties it.
std::vector<std::string> g_events;

// Records each hook it receives as "<name>.<hook>".
class Recorder : public eng::Component {
 public:
  const char* TypeName() const override { return "Recorder"; }
  // Lets a template's JSON fill in the label. This happens before Awake, since the template test
  // finds "child.Awake" and not "r.Awake".
  void Visit(eng::FieldVisitor& v) override { v.Field("label", label); }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override {
    ++updates;
    // Only the first update is logged, which keeps the list short over several frames; the counter
    // still sees them all.
    if (updates == 1) Log("Update");
  }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  void Log(const char* hook) { g_events.push_back(label + "." + hook); }
  std::string label = "r";
  int updates = 0;
};
// The template names this type only as a string in its JSON, so it has to be registered under that
// name.
ENG_REGISTER_COMPONENT(Recorder)

class ObjectModelTest : public testing_support::SceneTest {
 protected:
  void SetUp() override { g_events.clear(); }
  // The label is set after AddComponent returns. On an active object Awake and OnEnable are
  // therefore logged under the default "r", and later hooks under the given label.
  Recorder* Make(const std::string& label, eng::Transform* parent = nullptr) {
    eng::GameObject* go = scene.CreateObject(label, parent);
    auto* r = go->AddComponent<Recorder>();
    r->label = label;
    return r;
  }
};

// An event that never happened gives SIZE_MAX. Tests use that to assert absence, and a less-than
// check fails when its left side is missing.
size_t IndexOf(const std::string& e) {
  for (size_t i = 0; i < g_events.size(); ++i)
    if (g_events[i] == e) return i;
  return SIZE_MAX;
}

TEST_F(ObjectModelTest, TemplateAwakesAllRunBeforeAnyStartAndStartPrecedesUpdate) {
  auto tmpl = eng::Template::Parse(R"({
    "name": "Root", "components": [{"type": "Recorder", "label": "root"}],
    "children": [{"name": "Child", "components": [{"type": "Recorder", "label": "child"}]}]
  })",
                                   "inline");
  eng::Instantiate(scene, *tmpl);
  // Awake and OnEnable for two objects make four; Start is still waiting for a frame.
  ASSERT_EQ(g_events.size(), 4u);
  EXPECT_LT(IndexOf("child.Awake"), IndexOf("root.OnEnable"));
  Frames(1);
  EXPECT_LT(IndexOf("root.Awake"), IndexOf("root.Start"));
  // These two checks cross the objects: the child's Start comes before the root's Update and the
  // root's Start before the child's, so no object updates while another has yet to start.
  EXPECT_LT(IndexOf("child.Start"), IndexOf("root.Update"));
  EXPECT_LT(IndexOf("root.Start"), IndexOf("child.Update"));
}

TEST_F(ObjectModelTest, ComponentAddedDuringFrameStartsNextFrame) {
  // Awake and OnEnable run inside AddComponent, before the label is set.
  Recorder* r = Make("a");
  EXPECT_EQ(g_events, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  EXPECT_FALSE(r->started());
  Frames(1);
  EXPECT_EQ(r->updates, 1);
  // One update from the first frame plus two more gives 3.
  Frames(2);
  EXPECT_EQ(r->updates, 3);
}

TEST_F(ObjectModelTest, DestroyIsDeferredToEndOfFrameAndRefsReadNullAfter) {
  Recorder* r = Make("a");
  eng::Ref<eng::GameObject> ref(&r->gameObject());
  eng::Ref<Recorder> cref(r);
  Frames(1);
  scene.Destroy(&r->gameObject());
  EXPECT_TRUE(ref);  // still alive until the frame ends
  // SIZE_MAX means the hook has not run yet, although Destroy has already been called.
  EXPECT_EQ(IndexOf("a.OnDestroy"), SIZE_MAX);
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_LT(IndexOf("a.OnDisable"), IndexOf("a.OnDestroy"));
  // A new object reusing the slot does not revive the old handle.
  Make("b");
  EXPECT_FALSE(ref);
  EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(ObjectModelTest, DestroyImmediateTakesTheSubtreeAtOnce) {
  Recorder* parent = Make("p");
  Recorder* child = Make("c", &parent->transform());
  eng::Ref<Recorder> childRef(child);
  scene.DestroyImmediate(&parent->gameObject());
  EXPECT_FALSE(childRef);
  // The child's hook has run by the time the call returns, with no frame in between.
  EXPECT_NE(IndexOf("c.OnDestroy"), SIZE_MAX);
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(ObjectModelTest, ActivationFollowsTheHierarchy) {
  Recorder* parent = Make("p");
  Recorder* child = Make("c", &parent->transform());
  g_events.clear();
  parent->gameObject().SetActive(false);
  EXPECT_FALSE(child->gameObject().activeInHierarchy());
  // The child's own flag is untouched; only its effective state follows the parent.
  EXPECT_TRUE(child->gameObject().activeSelf());
  EXPECT_NE(IndexOf("c.OnDisable"), SIZE_MAX);
  // With the child now switched off itself, turning the parent back on must not enable it.
  child->gameObject().SetActive(false);
  parent->gameObject().SetActive(true);
  EXPECT_FALSE(child->gameObject().activeInHierarchy());
  g_events.clear();
  child->gameObject().SetActive(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"c.OnEnable"}));  // no second Awake
}

TEST_F(ObjectModelTest, InactiveObjectAwakesOnlyWhenFirstActivated) {
  eng::GameObject* go = scene.CreateObject("x");
  // Switched off before the component is added, so AddComponent holds back Awake. The label is
  // then set in time, and the events below read "x" instead of the default "r".
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>();
  r->label = "x";
  EXPECT_TRUE(g_events.empty());
  Frames(1);
  EXPECT_FALSE(r->started());
  go->SetActive(true);
  // No frame has run since activation, so Start is not in the list.
  EXPECT_EQ(g_events, (std::vector<std::string>{"x.Awake", "x.OnEnable"}));
}

TEST_F(ObjectModelTest, SearchesWalkDepthFirstInChildOrderWithOrWithoutInactive) {
  Recorder* root = Make("root");
  Recorder* a = Make("a", &root->transform());
  Recorder* a1 = Make("a1", &a->transform());
  Recorder* b = Make("b", &root->transform());
  // This also takes a1 out of the active search, because its parent is off. Depth-first order is
  // root, a, a1, b; going level by level would put b before a1.
  a->gameObject().SetActive(false);
  auto all = root->gameObject().GetComponentsInChildren<Recorder>(true);
  EXPECT_EQ(all, (std::vector<Recorder*>{root, a, a1, b}));
  auto active = root->gameObject().GetComponentsInChildren<Recorder>(false);
  EXPECT_EQ(active, (std::vector<Recorder*>{root, b}));
  // Paths reach a1 although it is inactive. A scene path starts with the root object's name, while
  // an object's own Find starts at its children.
  EXPECT_EQ(scene.Find("root/a/a1"), &a1->gameObject());
  EXPECT_EQ(root->gameObject().Find("a/a1"), &a1->gameObject());
  EXPECT_EQ(scene.Find("root/zz"), nullptr);
}

TEST_F(ObjectModelTest, ReparentingKeepsWorldPoseOrLocalValues) {
  eng::GameObject* p = scene.CreateObject("p");
  // The parent is moved, turned and scaled, so keeping a world pose has to undo all three.
  p->transform().SetLocalPosition({10, 0, 0});
  p->transform().SetLocalEulerAngles({0, 90, 0});
  p->transform().SetLocalScale({2, 2, 2});
  eng::GameObject* c = scene.CreateObject("c");
  c->transform().SetLocalPosition({1, 2, 3});
  // Passing true recomputes the local values so that the world pose stays. Here the local position
  // becomes (-1.5, 1, -4.5) and the scale 0.5: x is 10 + 2 * -4.5 = 1, y is 2 * 1 = 2 and z is -2
  // * -1.5 = 3.
  c->transform().SetParent(&p->transform(), true);
  const eng::Vec3 world = c->transform().position();
  EXPECT_NEAR(world.x, 1, 1e-4);
  EXPECT_NEAR(world.y, 2, 1e-4);
  EXPECT_NEAR(world.z, 3, 1e-4);
  EXPECT_NEAR(c->transform().lossyScale().x, 1, 1e-5);

  eng::GameObject* d = scene.CreateObject("d");
  d->transform().SetLocalPosition({0, 0, 1});
  // Passing false keeps the local values and lets the world pose change: the parent's x of 10 plus
  // the scaled offset of 2 gives 12.
  d->transform().SetParent(&p->transform(), false);
  // Local (0,0,1) under a parent turned 90 degrees about Y and scaled 2 lands at +X 2.
  EXPECT_NEAR(d->transform().position().x, 12, 1e-4);
  EXPECT_NEAR(d->transform().position().z, 0, 1e-4);
}

// Logs its per-frame hooks as "<label>.<hook>"; may destroy itself in its Update.
class Ticking : public eng::Component {
 public:
  void Update() override {
    g_events.push_back(label + ".Update");
    // Stays the last statement: the component may be gone once this returns, so no member can be
    // touched after it. The event is logged first for the same reason.
    if (destroySelf) scene().DestroyImmediate(this);
  }
  void LateUpdate() override { g_events.push_back(label + ".Late"); }
  std::string label;
  bool destroySelf = false;
};

// Has no Update, so its label may appear only in the late part of a frame.
class LateOnly : public eng::Component {
 public:
  void LateUpdate() override { g_events.push_back(label + ".Late"); }
  std::string label;
};

// Overrides no hook and sits between the recording components, where it must not disturb their
// order.
class Quiet : public eng::Component {};

TEST_F(ObjectModelTest, PerFrameHooksKeepTheirOrderWhileComponentsWithoutThemDropOut) {
  // Generic because the two component types share a label member but no base class that declares
  // it. Returning the component lets a caller set more on it in the same statement.
  auto add = [&](auto* component, const std::string& label) {
    component->label = label;
    return component;
  };
  Ticking* a = add(scene.CreateObject("a")->AddComponent<Ticking>(), "a");
  scene.CreateObject("q1")->AddComponent<Quiet>();
  add(scene.CreateObject("d")->AddComponent<Ticking>(), "d")->destroySelf = true;
  scene.CreateObject("q2")->AddComponent<Quiet>();
  add(scene.CreateObject("l")->AddComponent<LateOnly>(), "l");
  add(scene.CreateObject("b")->AddComponent<Ticking>(), "b");
  Frames(1);
  // All Updates come before the first LateUpdate, both in creation order. d destroys itself in its
  // Update, so it has no late entry, and b behind it must not be skipped.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Update", "d.Update", "b.Update", "a.Late",
                                                "l.Late", "b.Late"}));
  g_events.clear();
  Frames(1);
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"a.Update", "b.Update", "a.Late", "l.Late", "b.Late"}));

  // Switched off and on again, a component keeps its place; one added later comes last.
  a->gameObject().SetActive(false);
  // No frame runs between off and on.
  a->gameObject().SetActive(true);
  add(scene.CreateObject("c")->AddComponent<Ticking>(), "c");
  g_events.clear();
  Frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "a.Late",
                                                "l.Late", "b.Late", "c.Late"}));
}

TEST_F(ObjectModelTest, WorldPoseFollowsEveryChangeAboveAnObject) {
  eng::GameObject* top = scene.CreateObject("top");
  eng::GameObject* mid = scene.CreateObject("mid", &top->transform());
  eng::GameObject* leaf = scene.CreateObject("leaf", &mid->transform());
  eng::GameObject* other = scene.CreateObject("other");
  // The height of 50 makes leaf's pose visibly different once it hangs under this object with
  // unchanged local values.
  other->transform().SetLocalPosition({0, 50, 0});
  leaf->transform().SetLocalPosition({1, 0, 0});
  (void)leaf->transform().VersionSlot();
  // Stays null until the sixth change creates it, so the loops below skip null.
  eng::GameObject* tip = nullptr;
  // The changes build on each other and must run in this order: leaf has to go to other before it
  // can come back, and the last turn tests a tip that an earlier step attached.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"top moved",
       [&] {
         top->transform().SetLocalPosition({5, 0, 0});
       }},
      {"mid turned",
       [&] {
         mid->transform().SetLocalEulerAngles({0, 90, 0});
       }},
      {"top scaled",
       [&] {
         top->transform().SetLocalScale({2, 2, 2});
       }},
      {"leaf moved to other, keeping its local values",
       [&] { leaf->transform().SetParent(&other->transform(), false); }},
      {"leaf back, keeping its world pose",
       [&] { leaf->transform().SetParent(&mid->transform(), true); }},
      {"a tree built apart, read, then put under leaf",
       [&] {
         // This tree is outside the scene's hierarchy until Attach. Its version slot is taken and
         // its pose read while it is loose, so whatever was cached then has to be refreshed on
         // attaching.
         eng::GameObject* loose = scene.CreateDetached("loose");
         tip = scene.CreateObject("tip", &loose->transform());
         (void)tip->transform().VersionSlot();
         tip->transform().SetLocalPosition({0, 0, 2});
         (void)tip->transform().position();
         scene.Attach(loose, &leaf->transform());
       }},
      {"mid turned again",
       [&] {
         mid->transform().SetLocalEulerAngles({90, 0, 0});
       }},
  };
  for (const auto& [what, change] : changes) {
    // Read before the change, so a stale pose would be kept.
    for (eng::GameObject* o : {leaf, tip})
      if (o) (void)(o->transform().position() + o->transform().rotation() * eng::kForward);
    // Holds leaf first and then tip, so the index finds the object again after the change. In the
    // round that creates tip there is one entry, and tip's version is not compared.
    std::vector<std::pair<eng::Mat4, uint64_t>> before;
    for (eng::GameObject* o : {leaf, tip})
      if (o) before.emplace_back(o->transform().LocalToWorldMatrix(), o->transform().version());
    change();
    SCOPED_TRACE(what);
    // Followers skip their work while the version holds, so a moved pose must move it.
    for (size_t i = 0; i < before.size(); ++i) {
      const eng::Transform& t = (i == 0 ? leaf : tip)->transform();
      // The rule runs one way: a changed matrix needs a new version, but a new version with an
      // unchanged matrix is accepted.
      if (t.LocalToWorldMatrix() != before[i].first) {
        EXPECT_NE(t.version(), before[i].second);
      }
    }
    for (eng::GameObject* o : {leaf, tip}) {
      if (!o) continue;
      const eng::Transform& t = o->transform();
      const eng::Mat4 m = t.LocalToWorldMatrix();
      // A fourth component of 1 picks up the translation and 0 leaves it out. Normalizing below
      // removes the scale, so the direction can be compared with the rotation alone.
      EXPECT_LT(glm::distance(t.position(), eng::Vec3(m * glm::vec4(0, 0, 0, 1))), 1e-4f);
      const eng::Vec3 ahead = glm::normalize(eng::Vec3(m * glm::vec4(eng::kForward, 0)));
      EXPECT_LT(glm::distance(t.rotation() * eng::kForward, ahead), 1e-4f);
      // Passes that read the shared list of versions instead of the object see the same.
      EXPECT_EQ(eng::Transform::SlotVersion(o->transform().VersionSlot()), t.version());
    }
  }
  // Nothing above leaf moves when an object beside its branch does.
  const uint64_t settled = leaf->transform().version();
  // other stopped being leaf's parent in the fifth change, and "late" is a sibling of leaf, so
  // neither move lies above it.
  other->transform().SetLocalPosition({0, 60, 0});
  scene.CreateObject("late", &mid->transform())->transform().SetLocalPosition({3, 0, 0});
  EXPECT_EQ(leaf->transform().version(), settled);
}

TEST_F(ObjectModelTest, LiveTransformsNeverShareAPlaceInTheListOfVersions) {
  std::vector<eng::GameObject*> objects;
  for (const char* name : {"a", "b", "c"}) objects.push_back(scene.CreateObject(name));
  for (eng::GameObject* o : objects) (void)o->transform().VersionSlot();
  // Places of objects gone are given again, to one object each.
  scene.DestroyImmediate(objects[1]);
  // The pointer dangles after the destruction, so it leaves the list before any loop follows it.
  objects.erase(objects.begin() + 1);
  for (const char* name : {"d", "e"}) objects.push_back(scene.CreateObject(name));
  std::vector<uint32_t> slots;
  for (eng::GameObject* o : objects) slots.push_back(o->transform().VersionSlot());
  // A set drops duplicates, so equal sizes mean that the four live objects have four different
  // slots.
  EXPECT_EQ(std::set<uint32_t>(slots.begin(), slots.end()).size(), slots.size());
  EXPECT_EQ(objects[0]->transform().VersionSlot(), slots[0]);
  float x = 0;
  for (eng::GameObject* moved : objects) {
    // After each move all four slots must match their owners, so a version written to another
    // object's place would show.
    moved->transform().SetLocalPosition({++x, 0, 0});
    for (eng::GameObject* o : objects)
      EXPECT_EQ(eng::Transform::SlotVersion(o->transform().VersionSlot()), o->transform().version())
          << o->name() << " after " << moved->name() << " moved";
  }
}

TEST(EulerAngles, AppliedZThenXThenY) {
  // X 90 tips forward to down; Y 90 then leaves down alone. The other order would
  // first turn forward to right, which X then keeps.
  const eng::Vec3 v = eng::QuatFromEuler({90, 90, 0}) * eng::kForward;
  EXPECT_NEAR(v.y, -1, 1e-5);
  // The rightmost factor applies first: Z, then X, then Y.
  const eng::Quat composed = eng::QuatFromEuler({0, 30, 0}) * eng::QuatFromEuler({20, 0, 0}) *
                             eng::QuatFromEuler({0, 0, 10});
  const eng::Quat q = eng::QuatFromEuler({20, 30, 10});
  // q and -q are the same rotation, so a dot product of either 1 or -1 counts as equal.
  EXPECT_NEAR(std::abs(glm::dot(q, composed)), 1, 1e-5);
  const eng::Vec3 back = eng::EulerFromQuat(q);
  EXPECT_NEAR(back.x, 20, 1e-3);
  EXPECT_NEAR(back.y, 30, 1e-3);
  EXPECT_NEAR(back.z, 10, 1e-3);
  // Turning +90 about Y points forward along +X.
  EXPECT_NEAR((eng::QuatFromEuler({0, 90, 0}) * eng::kForward).x, 1, 1e-5);
}

}  // namespace
