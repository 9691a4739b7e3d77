/*
 * Draws an empty scene in a 64 by 32 off-screen context and reads it back as four bytes per pixel,
 * expecting the first pixel's alpha to be full.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/GlRenderer.h"

namespace {

TEST(OffscreenFrameTest, DrawsAndReadsBackWithNoDisplay) {
  std::string error;
  auto context = eng::gl::EglContext::Create(64, 32, error);
  ASSERT_TRUE(context) << error;
  eng::gl::GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(error)) << error;
  eng::Scene scene;
  context->Bind();
  renderer.Render(scene, 64, 32);
  const auto pixels = renderer.ReadPixels(64, 32);
  ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
  EXPECT_EQ(pixels[3], 255);
}

}  // namespace
