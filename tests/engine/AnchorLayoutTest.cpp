/*
 * Checks how anchored UI elements move and stretch when the screen changes shape, using a canvas
 * built from one JSON template. The fixture instantiates it before each of its tests; a test then
 * sets a surface size, has the canvas laid out directly or by running a frame, and reads world
 * positions back by path. Screen size is static state that outlives a test, so it is reset
 * afterwards. Surface sizes are in pixels, positions in canvas units with y growing upwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "support/SceneFixture.h"

namespace {

// A canvas laid out for the 1080 x 1920 reference, as the scenes author it: a gear in
// the top-left corner, a progress bar along the top, a counter top-right, a button at
// the bottom, a panel in the centre, a dim over everything, and a badge that keeps
// the default anchors.
constexpr const char* kOverlay = R"({
  "name": "Canvas",
  "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Gear", "transform": {"position": [90, 1830, 0]},
     "components": [{"type": "RectTransform", "sizeDelta": [120, 120],
                     "anchorMin": [0, 1], "anchorMax": [0, 1]}]},
    {"name": "Bar", "transform": {"position": [540, 1800, 0]},
     "components": [{"type": "RectTransform", "sizeDelta": [740, 40],
                     "anchorMin": [0.5, 1], "anchorMax": [0.5, 1]}]},
    {"name": "Gems", "transform": {"position": [850, 1830, 0]},
     "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1]}]},
    {"name": "Button", "transform": {"position": [540, 300, 0]},
     "components": [{"type": "RectTransform", "sizeDelta": [520, 170],
                     "anchorMin": [0.5, 0], "anchorMax": [0.5, 0]}]},
    {"name": "Panel", "transform": {"position": [540, 960, 0]},
     "components": [{"type": "RectTransform", "sizeDelta": [920, 640],
                     "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5]}]},
    {"name": "Dim", "transform": {"position": [540, 960, 0]},
     "components": [{"type": "RectTransform", "sizeDelta": [1080, 1920],
                     "anchorMax": [1, 1]}],
     "children": [
       {"name": "Corner", "transform": {"position": [490, 910, 0]},
        "components": [{"type": "RectTransform", "anchorMin": [1, 1],
                        "anchorMax": [1, 1]}]},
       {"name": "Mark", "transform": {"position": [-100, 0, 0]},
        "components": [{"type": "RectTransform", "sizeDelta": [50, 50]}]}
     ]},
    {"name": "Badge", "transform": {"position": [200, 1500, 0]},
     "components": [{"type": "RectTransform"}]}
  ]
})";

class AnchorLayoutTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    root = eng::Instantiate(scene, *eng::Template::Parse(kOverlay, "overlay"));
    canvas = root->GetComponent<eng::Canvas>();
  }
  void TearDown() override { eng::Screen::ResetSize(); }

  void Resize(int widthPx, int heightPx) {
    eng::Screen::SetSurfaceSize(widthPx, heightPx);
    canvas->LayOut();
  }
  // World position, so a child of Dim includes its parent's place. The path must name an existing
  // object below the canvas.
  eng::Vec3 At(const std::string& path) {
    return scene.Find("Canvas/" + path)->transform().position();
  }
  eng::RectTransform* Rect(const std::string& path) {
    return scene.Find("Canvas/" + path)->GetComponent<eng::RectTransform>();
  }

  eng::GameObject* root = nullptr;
  eng::Canvas* canvas = nullptr;
};

struct Shape {
  const char* name;
  int width, height;
};

TEST_F(AnchorLayoutTest, EveryElementKeepsToItsEdgeOnEveryShape) {
  // The first has the 9:16 shape of the reference, the phone is narrower for its height and the
  // last two are wider, so growth in both directions is covered.
  const Shape shapes[] = {{"reference", 540, 960},
                          {"tall phone", 390, 844},
                          {"tablet", 768, 1024},
                          {"landscape", 1280, 720}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    Resize(s.width, s.height);
    const float w = static_cast<float>(eng::Screen::width());
    const float h = static_cast<float>(eng::Screen::height());
    // The whole reference layout fits: the overlay space only ever grows.
    EXPECT_GE(w, 1080.0f);
    EXPECT_GE(h, 1920.0f);
    EXPECT_FLOAT_EQ(At("Gear").x, 90.0f);
    // Distances to the top and right edges must survive the growth: 1920 - 1830 = 90 here, 1920 -
    // 1800 = 120 for the bar and 1080 - 850 = 230 for the counter.
    EXPECT_FLOAT_EQ(h - At("Gear").y, 90.0f);
    EXPECT_FLOAT_EQ(At("Bar").x, w / 2);
    EXPECT_FLOAT_EQ(h - At("Bar").y, 120.0f);
    EXPECT_FLOAT_EQ(w - At("Gems").x, 230.0f);
    EXPECT_FLOAT_EQ(h - At("Gems").y, 90.0f);
    EXPECT_FLOAT_EQ(At("Button").x, w / 2);
    EXPECT_FLOAT_EQ(At("Button").y, 300.0f);
    EXPECT_FLOAT_EQ(At("Panel").x, w / 2);
    EXPECT_FLOAT_EQ(At("Panel").y, h / 2);
    EXPECT_EQ(Rect("Panel")->sizeDelta, eng::Vec2(920, 640)) << "a centred panel keeps its size";
    const auto dim = Rect("Dim")->GetWorldCorners();
    EXPECT_EQ(dim[0], eng::Vec3(0, 0, 0)) << "the dim covers the whole screen";
    EXPECT_EQ(dim[2], eng::Vec3(w, h, 0));
    // Inside the stretched dim, a child anchored to its top-right corner stays
    // there, and one with the default anchors keeps its place from the dim's centre.
    EXPECT_EQ(At("Dim/Corner"), eng::Vec3(w - 50, h - 50, 0));
    EXPECT_EQ(At("Dim/Mark"), eng::Vec3(w / 2 - 100, h / 2, 0));
    EXPECT_EQ(At("Badge"), eng::Vec3(200, 1500, 0));
    // Taps find the elements where they are drawn.
    EXPECT_TRUE(Rect("Gear")->ContainsScreenPoint({60, h - 60}));
    // The button is 520 wide, so its right edge lies 260 from its centre and this point is 10
    // inside it.
    EXPECT_TRUE(Rect("Button")->ContainsScreenPoint({w / 2 + 250, 300}));
  }
}

// Wide and tall shapes alternate before the return to the reference shape, so a shift that added
// up between layouts would show against the template's numbers.
TEST_F(AnchorLayoutTest, LayingOutAgainStartsFromTheAuthoredPlaceNotTheLastOne) {
  Resize(1280, 720);
  Resize(390, 844);
  Resize(1280, 720);
  Resize(540, 960);
  EXPECT_EQ(At("Gear"), eng::Vec3(90, 1830, 0));
  EXPECT_EQ(At("Panel"), eng::Vec3(540, 960, 0));
  EXPECT_EQ(Rect("Dim")->sizeDelta, eng::Vec2(1080, 1920));
  // The template puts Corner at (490, 910) from the dim's centre at (540, 960), which gives (1030,
  // 1870).
  EXPECT_EQ(At("Dim/Corner"), eng::Vec3(1030, 1870, 0));
}

TEST_F(AnchorLayoutTest, AnElementMovedByTheGameKeepsTheMoveThroughAResize) {
  scene.Find("Canvas/Panel")->transform().SetPosition({600, 900, 0});
  Resize(390, 844);
  // The move is (60, -60) from the authored (540, 960). The tall surface leaves the width at 1080,
  // so x stays 600, while the centre anchor rises by half of the added height.
  EXPECT_EQ(At("Panel"), eng::Vec3(600, 900 + (eng::Screen::height() - 1920) / 2.0f, 0));
}

TEST_F(AnchorLayoutTest, TheCanvasFollowsAWindowResizeByItself) {
  // Bypasses Resize, so only the frame that follows can bring the layout up to date.
  eng::Screen::SetSurfaceSize(1280, 720);
  Frames(1);
  EXPECT_FLOAT_EQ(At("Panel").x, static_cast<float>(eng::Screen::width()) / 2);
}

// Dim leaves out anchorMin and Badge both anchors, so equality also needs defaults to stay
// unwritten.
TEST_F(AnchorLayoutTest, AnchorsWriteBackAsTheyWereRead) {
  EXPECT_EQ(eng::SaveTemplate(*root), eng::Json::parse(kOverlay));
}

TEST(PlayWidth, IsTheColumnOfTheReferenceShapeOnWideScreens) {
  eng::Screen::SetSurfaceSize(390, 844);
  EXPECT_FLOAT_EQ(eng::Screen::playWidth(), 1080.0f);
  eng::Screen::SetSurfaceSize(1280, 720);
  EXPECT_FLOAT_EQ(eng::Screen::playWidth(), 1080.0f);
  // SetSize gives the size in units directly, whereas the surface sizes above are scaled to the
  // reference; 960 high at 9:16 makes a column of 540.
  eng::Screen::SetSize(540, 960);
  EXPECT_FLOAT_EQ(eng::Screen::playWidth(), 540.0f);
  eng::Screen::ResetSize();
}

}  // namespace
