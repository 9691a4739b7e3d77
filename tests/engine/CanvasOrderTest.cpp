/*
 * Pins which canvases the engine draws and in what order. Each test builds a small hierarchy with
 * the fixture's helpers, then compares the names from the draw-order query with an expected list,
 * lowest first. The query is made afresh each time, so changes to order, parent, enabled state or
 * lifetime must show in the next call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/OverlayHitTest.h"
#include "engine/ui/Canvas.h"
#include "support/SceneFixture.h"

namespace {

class CanvasOrderTest : public testing_support::SceneTest {
 protected:
  eng::Canvas* Canvas(const std::string& name, eng::Transform* parent = nullptr, int order = 0,
                      eng::Canvas::RenderMode mode = eng::Canvas::RenderMode::ScreenSpaceOverlay) {
    eng::GameObject* go = scene.CreateObject(name, parent);
    auto* c = go->AddComponent<eng::Canvas>();
    c->sortingOrder = order;
    c->renderMode = mode;
    return c;
  }
  eng::Transform* Plain(const std::string& name, eng::Transform* parent = nullptr) {
    return &scene.CreateObject(name, parent)->transform();
  }
  std::vector<std::string> Drawn() {
    std::vector<std::string> names;
    for (eng::Canvas* c : eng::ScreenCanvasesInDrawOrder(scene))
      names.push_back(c->gameObject().name());
    return names;
  }
  using Names = std::vector<std::string>;
};

// The order number decides first, so -1 leads and 5 ends. The three at 0 follow a depth-first
// walk: "b" sits deeper than "a", but its parent "deep" was added to UI earlier, and "late" is a
// root after UI.
TEST_F(CanvasOrderTest, SortingOrderFirstThenTheHierarchyWalk) {
  eng::Transform* ui = Plain("UI");
  Canvas("late", nullptr, 0);
  Canvas("b", Plain("deep", ui), 0);
  Canvas("top", ui, 5);
  Canvas("a", ui, 0);
  Canvas("under", nullptr, -1);
  EXPECT_EQ(Drawn(), (Names{"under", "b", "a", "late", "top"}));
  // Moving a canvas in the hierarchy moves it among its equals.
  scene.Find("late")->transform().SetSiblingIndex(0);
  EXPECT_EQ(Drawn(), (Names{"under", "late", "b", "a", "top"}));
}

TEST_F(CanvasOrderTest, AnOuterCanvasTakesInTheCanvasesBelowIt) {
  eng::Canvas* outer = Canvas("outer");
  // The -10 would put it first if it counted on its own; inside an enabled outer canvas it is not
  // listed at all.
  Canvas("inner", &outer->transform(), -10);
  eng::Canvas* sign = Canvas("sign", nullptr, 0, eng::Canvas::RenderMode::WorldSpace);
  Canvas("on sign", &sign->transform());
  EXPECT_EQ(Drawn(), (Names{"outer"}));
  ASSERT_EQ(eng::WorldCanvases(scene).size(), 1u);
  EXPECT_EQ(eng::WorldCanvases(scene)[0], sign);
  // A switched-off outer canvas lets its inner one stand on its own.
  outer->SetEnabled(false);
  EXPECT_EQ(Drawn(), (Names{"inner"}));
  sign->SetEnabled(false);
  // "on sign" is a screen overlay by its own mode, so once the world canvas above it is off it
  // joins the screen list.
  EXPECT_EQ(Drawn(), (Names{"inner", "on sign"}));
}

TEST_F(CanvasOrderTest, OnlyActiveLiveCanvasesAndOnlyTheFirstOfAnObject) {
  eng::Canvas* shown = Canvas("shown");
  eng::Canvas* hidden = Canvas("hidden");
  hidden->gameObject().SetActive(false);
  // A second canvas on an object is not a canvas of its own.
  shown->gameObject().AddComponent<eng::Canvas>()->sortingOrder = -5;
  EXPECT_EQ(Drawn(), (Names{"shown"}));

  // Woken only when first switched on, and still found then.
  eng::GameObject* later = scene.CreateObject("later");
  // Switched off before the canvas is added, so the component starts its life on an inactive
  // object.
  later->SetActive(false);
  later->AddComponent<eng::Canvas>();
  EXPECT_EQ(Drawn(), (Names{"shown"}));
  later->SetActive(true);
  hidden->gameObject().SetActive(true);
  EXPECT_EQ(Drawn(), (Names{"shown", "hidden", "later"}));

  scene.DestroyImmediate(&shown->gameObject());
  // This removes only the canvas component, and not before the frame below has run; the object
  // itself stays.
  scene.Destroy(hidden);
  Frames(1);
  EXPECT_EQ(Drawn(), (Names{"later"}));
}

}  // namespace
