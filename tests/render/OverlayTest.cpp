/*
 * Checks the overlay interface elements without drawing them: image fill and sprite size, opacity
 * passed down through groups, rectangle corners and hit tests, taps on buttons and toggles, and
 * the screen size. Elements are ordinary scene objects with components added, and the tests change
 * fields and read the derived values straight back. Screen size and asset root belong to the whole
 * process, so the fixture puts both back after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "support/SceneFixture.h"

namespace {

using eng::CanvasGroup;
using eng::Image;
using eng::RectTransform;
using eng::Vec2;
using eng::Vec3;
using testing_support::SceneTest;

class OverlayTest : public SceneTest {
 protected:
  // Runs even when a test changed neither, so tests can run in any order.
  ~OverlayTest() override {
    eng::Screen::ResetSize();
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
  }
  eng::GameObject* Element(const char* name, eng::GameObject* parent = nullptr) {
    return scene.CreateObject(name, parent ? &parent->transform() : nullptr);
  }
};

TEST_F(OverlayTest, FillAmountStaysWithinZeroAndOne) {
  auto* image = Element("Progress")->AddComponent<Image>();
  // NaN needs its own case because each ordered comparison with it is false, and a simple clamp
  // can let it through. It must come out as 0, while infinity is cut to 1.
  const struct {
    float in, out;
  } cases[] = {{0.25f, 0.25f},
               {-0.1f, 0},
               {1.7f, 1},
               {1, 1},
               {0, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 1}};
  for (const auto& c : cases) {
    image->SetFillAmount(c.in);
    EXPECT_EQ(image->fillAmount(), c.out) << c.in;
  }
}

TEST_F(OverlayTest, FillAmountFromATemplateIsClampedToo) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "UI/Cell.json", R"({"name": "Cell", "components": [
      {"type": "Image", "sprite": "UI/cell", "fillAmount": 3}]})");
  eng::Resources::SetRoot(dir.path());
  auto tmpl = eng::Resources::Load<eng::Template>("UI/Cell");
  ASSERT_TRUE(tmpl);
  // A value read from a file must meet the same limit as one set in code: 3 becomes 1.
  auto* image = eng::Instantiate(scene, *tmpl)->GetComponent<Image>();
  EXPECT_EQ(image->fillAmount(), 1);
  EXPECT_EQ(image->sprite, "UI/cell");
}

TEST_F(OverlayTest, SpriteSizeComesFromThePicture) {
  testing_support::TempDir dir;
  // The smallest PNG that names its size: signature and the IHDR chunk.
  std::string png = "\x89PNG\r\n\x1a\n";
  // The length is passed because the bytes contain zeros; built from the text alone, the string
  // would end at the first one. The 0x0d is the chunk's length, 13 bytes.
  png += std::string("\0\0\0\x0dIHDR", 8);
  // Width and height are big-endian 32-bit numbers: 0x30 is 48 and 0x14 is 20.
  png += std::string("\0\0\0\x30\0\0\0\x14", 8);  // 48 x 20
  // Bit depth 8, colour type 6 and three zero bytes complete the 13. No checksum or pixel data
  // follows, so the size has to come from the header alone.
  png += std::string("\x08\x06\0\0\0", 5);
  testing_support::WriteFile(dir / "UI/rank3.png", png);
  testing_support::WriteFile(dir / "UI/broken.png", "not a picture");
  eng::Resources::SetRoot(dir.path());
  auto* image = Element("Rank")->AddComponent<Image>();
  image->sprite = "UI/rank3";
  EXPECT_EQ(image->spriteSize(), Vec2(48, 20));
  image->sprite = "UI/broken";
  // A file that is not a picture gives a zero size and leaves the reason in LastError, without
  // throwing.
  EXPECT_EQ(image->spriteSize(), Vec2(0, 0));
  EXPECT_NE(eng::Resources::LastError().find("not a PNG"), std::string::npos);
  image->sprite = "";
  EXPECT_EQ(image->spriteSize(), Vec2(0, 0));
}

TEST_F(OverlayTest, CanvasGroupAlphaMultipliesDownTheHierarchy) {
  eng::GameObject* splash = Element("Splash");
  eng::GameObject* panel = Element("Panel", splash);
  eng::GameObject* logo = Element("Logo", panel);
  auto* outer = splash->AddComponent<CanvasGroup>();
  auto* inner = panel->AddComponent<CanvasGroup>();
  auto* image = logo->AddComponent<Image>();
  outer->alpha = 0.5f;
  inner->alpha = 0.4f;
  image->color.a = 0.5f;
  // The groups multiply, 0.5 * 0.4 = 0.2, and the image's own alpha brings that to 0.1. The outer
  // group is untouched by the one below it.
  EXPECT_FLOAT_EQ(inner->effectiveAlpha(), 0.2f);
  EXPECT_FLOAT_EQ(outer->effectiveAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(image->visibleAlpha(), 0.1f);

  // Cuts the chain at this group: 0.5 from above drops out, leaving 0.4, and 0.4 * 0.5 = 0.2 for
  // the image.
  inner->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(inner->effectiveAlpha(), 0.4f);
  EXPECT_FLOAT_EQ(image->visibleAlpha(), 0.2f);

  inner->ignoreParentGroups = false;
  // Being disabled removes only this group's 0.4. The outer one still counts, so the image shows
  // at 0.5 * 0.5 = 0.25.
  inner->SetEnabled(false);
  EXPECT_FLOAT_EQ(image->visibleAlpha(), 0.25f) << "a disabled group has no effect";
}

TEST_F(OverlayTest, RectangleCornersAndHitsFollowPivotScaleAndTurn) {
  eng::GameObject* go = Element("Badge");
  auto* rect = go->AddComponent<RectTransform>();
  rect->sizeDelta = {100, 40};
  // With the pivot in the lower left corner the rectangle spans 200 to 300 across and 300 to 340
  // up. Corner 0 is the lower left and corner 2 the one opposite.
  rect->pivot = {0, 0};
  rect->SetAnchoredPosition({200, 300});
  auto corners = rect->GetWorldCorners();
  EXPECT_EQ(corners[0], Vec3(200, 300, 0));
  EXPECT_EQ(corners[2], Vec3(300, 340, 0));
  EXPECT_TRUE(rect->ContainsScreenPoint({250, 320}));
  EXPECT_FALSE(rect->ContainsScreenPoint({199, 320}));

  rect->pivot = {0.5f, 0.5f};
  // Now centred on (200, 300) and doubled in width, it reaches from 100 to 300. A tap at 110 hits
  // only because the scale is counted; unscaled, the left edge would be at 150.
  go->transform().SetLocalScale({2, 1, 1});
  EXPECT_EQ(rect->worldSize(), Vec2(200, 40));
  EXPECT_TRUE(rect->ContainsScreenPoint({110, 300}));

  go->transform().SetLocalScale({1, 1, 1});
  // A quarter turn takes the corner offset (-50, -20) to (20, -50), hence (220, 250). The area is
  // now 180 to 220 across and 250 to 350 up, so 245 misses although it would have hit before the
  // turn.
  go->transform().SetLocalEulerAngles({0, 0, 90});
  corners = rect->GetWorldCorners();
  EXPECT_NEAR(corners[0].x, 220, 1e-3f);
  EXPECT_NEAR(corners[0].y, 250, 1e-3f);
  EXPECT_TRUE(rect->ContainsScreenPoint({200, 345}));
  EXPECT_FALSE(rect->ContainsScreenPoint({245, 300}));

  // Overlay positions are already screen positions.
  EXPECT_EQ(RectTransform::WorldToScreenPoint(nullptr, {12, 34, 5}), Vec2(12, 34));
}

TEST_F(OverlayTest, ButtonsAndTogglesIgnoreTapsWhenNotInteractable) {
  auto* button = Element("Again")->AddComponent<eng::Button>();
  int clicks = 0;
  auto sub = button->onClick.Subscribe([&] { ++clicks; });
  button->Click();
  button->interactable = false;
  button->Click();
  EXPECT_EQ(clicks, 1);

  eng::GameObject* toggleObject = Element("Sound");
  auto* check = Element("Check", toggleObject)->AddComponent<Image>();
  auto* toggle = toggleObject->AddComponent<eng::Toggle>();
  toggle->graphic = check;
  int changes = 0;
  auto tsub = toggle->onValueChanged.Subscribe([&] { ++changes; });
  // A new toggle starts on, so the first tap switches it off and gives the single notification
  // counted below.
  toggle->Click();
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->enabled()) << "the check mark follows the switch";
  // Updates the check mark but leaves the change count alone, which is why the total is still 1
  // afterwards.
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(check->enabled());
  toggle->SetIsOn(true);
  EXPECT_EQ(changes, 1) << "setting the same value does not notify";
  toggle->interactable = false;
  toggle->Click();
  EXPECT_TRUE(toggle->isOn());
}

// Reads the defaults first, which holds only because the fixture resets the size after other
// tests.
TEST_F(OverlayTest, ScreenSizeIsAPortraitPhoneUntilSet) {
  EXPECT_EQ(eng::Screen::width(), 1080);
  EXPECT_EQ(eng::Screen::height(), 1920);
  // Zero and negative sizes are raised to 1, so a ratio of width to height never divides by zero.
  eng::Screen::SetSize(0, -5);
  EXPECT_EQ(eng::Screen::width(), 1);
  EXPECT_EQ(eng::Screen::height(), 1);
}

}  // namespace
