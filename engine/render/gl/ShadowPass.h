#pragma once

namespace eng::gl {

// The sun's depth map: casters are drawn into it from the light, receivers compare
// against it. Shares nothing with the frame it is drawn for but the texture.
class ShadowPass {
 public:
  static constexpr int kSize = 1024;

  ShadowPass() = default;
  ~ShadowPass();
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;

  bool Init();
  // Binds the map for drawing and clears it.
  void Begin();
  unsigned texture() const { return depth_; }

 private:
  unsigned framebuffer_ = 0;
  unsigned depth_ = 0;
};

}  // namespace eng::gl
