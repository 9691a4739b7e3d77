/*
 * Guards the overlay's pictures against missing files, wrong list sizes and clipped lettering. The
 * OverlayContent tests launch the shipped scene, then read its image objects and the lists on its
 * canvas, loading the sprites that the first test gathers from them. The title test needs no
 * scene: it decodes the picture files from the source assets and inspects their pixels.
 */
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "hud/GameCanvas.h"
#include "hud/ShippedScene.h"

namespace {

using testing_support::ShippedScene;

class OverlayContent : public ShippedScene {};

bool SpriteLoads(const std::string& sprite) {
  return eng::Resources::Load<eng::Texture>(sprite) != nullptr;
}

TEST_F(OverlayContent, EveryPictureTheOverlayShowsOrSwapsInExists) {
  Launch();
  for (eng::Image* image : scene().FindObjectsOfType<eng::Image>(true)) {
    // An image that names no sprite has no file to look for, so neither check applies to it.
    if (image->sprite.empty()) continue;
    EXPECT_TRUE(SpriteLoads(image->sprite)) << image->gameObject().Path() << ": " << image->sprite;
    EXPECT_NE(image->gameObject().GetComponent<eng::RectTransform>(), nullptr)
        << image->gameObject().Path() << " has no rectangle";
  }
  // The three lists give 2 + 3 + 13 = 18 names, and the loop below adds Rank0 to Rank12, 31 in
  // all. A wrong size ends the test here.
  ASSERT_EQ(canvas->levelNextSprite.size(), 2u);
  ASSERT_EQ(canvas->rankBackSprite.size(), 3u);
  ASSERT_EQ(canvas->rankFailSprite.size(), 13u);
  std::vector<std::string> swapped = canvas->levelNextSprite;
  swapped.insert(swapped.end(), canvas->rankBackSprite.begin(), canvas->rankBackSprite.end());
  swapped.insert(swapped.end(), canvas->rankFailSprite.begin(), canvas->rankFailSprite.end());
  for (int v = 0; v < 13; ++v) swapped.push_back("UI/Rank/Rank" + std::to_string(v));
  for (const std::string& sprite : swapped) EXPECT_TRUE(SpriteLoads(sprite)) << sprite;

  for (const char* path : {EndScreen::kRankImagePath, EndScreen::kChestGemPath}) {
    auto tmpl = eng::Resources::Load<eng::Template>(path);
    ASSERT_TRUE(tmpl) << path;
    eng::GameObject* obj = eng::Instantiate(scene(), *tmpl);
    EXPECT_NE(obj->GetComponent<eng::RectTransform>(), nullptr) << path;
    ASSERT_NE(obj->GetComponent<eng::Image>(), nullptr) << path;
    EXPECT_TRUE(SpriteLoads(obj->GetComponent<eng::Image>()->sprite)) << path;
  }
}

TEST_F(OverlayContent, TheGaugesAndMarkersHoldWhatBothLevelSchemesNeed) {
  Launch();
  // The gauges may hold spare cells, but the markers must number exactly two.
  EXPECT_GE(canvas->levelGauge3Image.size(), 9u);
  EXPECT_GE(canvas->levelGauge2Image.size(), 8u);
  EXPECT_EQ(canvas->levelPointSprite.size(), 2u);
  for (const auto& cell : canvas->levelGauge3Image) EXPECT_TRUE(cell) << "three-level cell";
  for (const auto& cell : canvas->levelGauge2Image) EXPECT_TRUE(cell) << "two-level cell";
  // Cells run left to right, so the boundary markers fall between levels.
  for (const auto* cells : {&canvas->levelGauge3Image, &canvas->levelGauge2Image})
    for (size_t i = 1; i < cells->size(); ++i)
      EXPECT_LT((*cells)[i - 1]->transform().position().x, (*cells)[i]->transform().position().x);
}

// A title's letters, outline and shadow stay inside its picture: a picture too narrow
// for its words shows them cut off at both ends.
TEST(OverlayPictures, TitlesLeaveTheirPicturesEdgesClear) {
  for (const char* name : {"Clear", "Failed", "Settings"}) {
    SCOPED_TRACE(name);
    const std::string file = std::string(HOLE_SOURCE_ASSETS) + "/UI/Title/" + name + ".png";
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes every pixel RGBA whatever the file stores; the offset + 3 below
    // relies on that to reach alpha.
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load(file.c_str(), &w, &h, &channels, 4), stbi_image_free);
    ASSERT_TRUE(pixels) << file;
    int touching = 0;
    // Counts pixels with alpha above 8 of 255 in the two outermost columns on each side, so a very
    // faint fringe passes. In a picture 100 wide, x = 98 in row 1 reads byte (100 + 98) * 4 + 3 =
    // 795.
    for (int y = 0; y < h; ++y)
      for (int x : {0, 1, w - 2, w - 1})
        if (pixels.get()[(y * w + x) * 4 + 3] > 8) ++touching;
    EXPECT_EQ(touching, 0);
  }
}

}  // namespace
