/*
 * Draws UI elements through the real overlay renderer into an offscreen GL surface and judges the
 * result by its pixels. Each test adds elements under the fixture's canvas, calls Draw to render
 * and read the surface back, then looks up colours with At. Positions are given in the 1080 x 1920
 * layout throughout, and At maps them to the half-size surface. Pixels are a snapshot, so a
 * changed property shows only after another Draw.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/OverlayRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

// The overlay drawn offscreen at half the layout's size: a black backdrop and
// whatever each test puts on it, read back as pixels.
class OverlayDrawTest : public testing_support::SceneTest {
 protected:
  // The context has to exist and be bound before overlay.Init, which needs a current GL context. A
  // failed ASSERT in here keeps the test body from running.
  void SetUp() override {
    eng::Screen::ResetSize();
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
    std::string error;
    context = eng::gl::EglContext::Create(kWidth, kHeight, error);
    ASSERT_TRUE(context) << error;
    context->Bind();
    ASSERT_TRUE(overlay.Init(error)) << error;
    canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    // Opaque black over the whole layout, so places without an element read near 0 and a
    // half-transparent red reads about 128.
    Element<eng::Image>("Backdrop", {540, 960}, {1080, 1920})->color = eng::Color::Black();
  }

  // Makes an object centred on the layout point, under the canvas unless a parent is given, and
  // returns its T component for the test to adjust.
  template <class T>
  T* Element(const char* name, eng::Vec2 at, eng::Vec2 size, eng::GameObject* parent = nullptr) {
    eng::GameObject* obj = scene.CreateObject(name, &(parent ? parent : canvas)->transform());
    obj->transform().SetPosition({at.x, at.y, 0});
    obj->AddComponent<eng::RectTransform>()->sizeDelta = size;
    return obj->AddComponent<T>();
  }

  // Returns the overlay's draw call count. It replaces the pixels, so pointers obtained from At
  // before must not be used afterwards.
  int Draw() {
    const int calls = overlay.Draw(scene, kWidth, kHeight);
    pixels = reader.ReadPixels(kWidth, kHeight);
    return calls;
  }
  // The pixel under a point of the 1080 x 1920 layout (y up).
  const unsigned char* At(eng::Vec2 p) const {
    // The rows run from the top down while the layout's y goes up, hence the flip: (640, 1500)
    // becomes column 320, row 959 - 750 = 209. The point must lie inside the layout, and Draw must
    // have run, as the index is not checked.
    const int x = static_cast<int>(p.x * 0.5f), y = kHeight - 1 - static_cast<int>(p.y * 0.5f);
    return &pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
  }

  // Declared before the two renderers so that it is destroyed after them.
  std::unique_ptr<eng::gl::EglContext> context;
  eng::gl::OverlayRenderer overlay;
  eng::gl::GlRenderer reader;
  eng::GameObject* canvas = nullptr;
  std::vector<unsigned char> pixels;
};

TEST_F(OverlayDrawTest, ARadialFillShowsItsSweepAndACanvasGroupFadesIt) {
  eng::GameObject* groupObj = scene.CreateObject("Group", &canvas->transform());
  auto* group = groupObj->AddComponent<eng::CanvasGroup>();
  auto* dial = Element<eng::Image>("Dial", {540, 1400}, {400, 400}, groupObj);
  dial->color = {1, 0, 0, 1};
  dial->fillMethod = eng::Image::FillMethod::Radial;
  // The dial spans 340 to 740 across and 1200 to 1600 up. The points checked lie 100 to each side
  // of its centre (540, 1400), so each falls well inside a different quarter.
  dial->SetFillAmount(0.25f);
  Draw();
  EXPECT_GT(At({640, 1500})[0], 240) << "the quarter from twelve to three o'clock is shown";
  EXPECT_LT(At({440, 1500})[0], 10);
  EXPECT_LT(At({640, 1300})[0], 10);

  group->alpha = 0.5f;
  Draw();
  EXPECT_NEAR(At({640, 1500})[0], 128, 4);
}

TEST_F(OverlayDrawTest, TextIsDrawnInItsColourWhereItsAlignmentPutsIt) {
  auto* label = Element<eng::Text>("Label", {540, 600}, {1000, 200});
  label->text = "HOLE";
  label->fontSize = 120;
  label->color = {0, 1, 0, 1};
  struct Case {
    eng::Text::Alignment alignment;
    float minX, maxX;  // where the lit pixels' centre may lie, in layout pixels
  };
  // The rectangle is 1000 wide around 540, so it runs from 40 to 1040; the outer limits for left
  // and right are its edges.
  const Case cases[] = {{eng::Text::Alignment::Left, 40, 300},
                        {eng::Text::Alignment::Center, 500, 580},
                        {eng::Text::Alignment::Right, 780, 1040}};
  for (const Case& c : cases) {
    label->alignment = c.alignment;
    Draw();
    double sumX = 0;
    int lit = 0, litOutside = 0;
    // A step of 2 layout units is one surface pixel, so each is visited once. The scan reaches 200
    // units above and below the rectangle, which spans 500 to 700, to catch stray text.
    for (float y = 300; y < 900; y += 2)
      for (float x = 0; x < 1080; x += 2) {
        const unsigned char* p = At({x, y});
        if (p[1] < 128) continue;
        EXPECT_LT(p[0], 64) << "only the text's green";
        if (y < 500 || y > 700) ++litOutside;
        sumX += x;
        ++lit;
      }
    // Also keeps the division for the centre from running with no lit pixels.
    ASSERT_GT(lit, 200) << static_cast<int>(c.alignment);
    EXPECT_EQ(litOutside, 0) << "the line sits centred in its rectangle";
    const double centre = sumX / lit;
    EXPECT_GT(centre, c.minX) << static_cast<int>(c.alignment);
    EXPECT_LT(centre, c.maxX) << static_cast<int>(c.alignment);
  }
}

TEST_F(OverlayDrawTest, AnOutlineIsDrawnAroundTheLetters) {
  auto* label = Element<eng::Text>("Label", {540, 960}, {1000, 300});
  label->text = "I";
  label->fontSize = 200;
  label->color = {1, 1, 1, 1};
  Draw();
  int widthPlain = 0;
  // Half a layout unit per step takes four samples of each surface pixel, so the tolerance of 4
  // further down is a single pixel of width.
  for (float x = 300; x < 780; x += 0.5f) widthPlain += At({x, 960})[0] > 128 ? 1 : 0;
  label->outlineColor = {0, 0, 1, 1};
  label->outlineWidth = 12;
  Draw();
  int white = 0, blue = 0;
  for (float x = 300; x < 780; x += 0.5f) {
    const unsigned char* p = At({x, 960});
    white += p[0] > 128 ? 1 : 0;
    // White also has high blue, so low red is required to count the outline alone.
    blue += p[2] > 128 && p[0] < 64 ? 1 : 0;
  }
  EXPECT_NEAR(white, widthPlain, 4) << "the letter itself is unchanged";
  EXPECT_GT(blue, 20) << "its outline shows on both sides";
}

TEST_F(OverlayDrawTest, AMissingPictureIsACheckerWithOneWarningAndStateIsRestored) {
  LogCapture log;
  auto* icon = Element<eng::Image>("Icon", {540, 960}, {400, 400});
  icon->sprite = "UI/no such picture";
  // Both states are set before drawing, so the checks after it show that Draw hands them back as
  // it found them.
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  const int calls = Draw();
  // A second frame with the same missing picture must not log the warning again.
  Draw();
  EXPECT_EQ(log.Count("UI/no such picture"), 1u);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  // The backdrop and the checker have different textures: two draw calls.
  EXPECT_EQ(calls, 2);
  int magenta = 0, black = 0;
  // The samples stay within the icon, which spans 340 to 740, so black here comes from the checker
  // and not the backdrop.
  for (float x = 360; x < 720; x += 4) {
    const unsigned char* p = At({x, 960});
    magenta += p[0] > 200 && p[1] < 50 && p[2] > 200 ? 1 : 0;
    black += p[0] < 50 && p[1] < 50 && p[2] < 50 ? 1 : 0;
  }
  EXPECT_GT(magenta, 10);
  EXPECT_GT(black, 10);
}

TEST_F(OverlayDrawTest, TheLayoutScalesWithTheSurface) {
  auto* mark = Element<eng::Image>("Mark", {1000, 100}, {80, 80});
  mark->color = {0, 0, 1, 1};
  Draw();
  // Layout x 1000 lands on column 500 of 540; unscaled it would be off the surface. The mark spans
  // 960 to 1040, so 900 is clear of it.
  EXPECT_GT(At({1000, 100})[2], 240) << "a corner element stays in its corner";
  EXPECT_LT(At({900, 100})[2], 10);
}

}  // namespace
