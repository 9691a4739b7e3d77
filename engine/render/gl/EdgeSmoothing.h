#pragma once

#include <string>

#include "engine/render/gl/GlShader.h"

namespace eng::gl {

// Smoothed edges. Where the framebuffer drawn into is multisampled already (a
// browser's canvas, a window asked for samples), the platform smooths them and this
// does nothing. Elsewhere the frame is drawn into a texture and copied to its
// framebuffer through a post pass that blends across stair-stepped edges: on a
// software rasteriser that costs a tenth of what drawing four samples a pixel does.
class EdgeSmoothing {
 public:
  EdgeSmoothing() = default;
  ~EdgeSmoothing();
  EdgeSmoothing(const EdgeSmoothing&) = delete;
  EdgeSmoothing& operator=(const EdgeSmoothing&) = delete;

  bool Init(std::string& error);
  // Binds the framebuffer the frame is to be drawn into for smoothing, made or
  // remade at this size; false, with `target` left bound, where the platform smooths
  // or the context cannot make it.
  bool Begin(unsigned target, int widthPx, int heightPx);
  // Draws the smoothed frame into `target` and leaves it bound. Needs an empty
  // vertex array bound.
  void Finish(unsigned target);

 private:
  void Release();

  GlShader shader_;
  unsigned framebuffer_ = 0;
  unsigned color_ = 0;
  unsigned depth_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool failed_ = false;
};

}  // namespace eng::gl
