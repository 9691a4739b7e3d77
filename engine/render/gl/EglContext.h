#pragma once

#include <memory>
#include <string>

namespace eng::gl {

// A headless OpenGL 3.3 core (or OpenGL ES 3.0, what browsers and phones give)
// context through EGL with no display at all (Mesa's surfaceless platform, software
// rasteriser where there is no GPU), drawing into its own framebuffer of the given
// size. Current on the calling thread once created.
class EglContext {
 public:
  enum class Api { Desktop, Es };

  // Null with the reason in error when EGL or the asked context is unavailable.
  static std::unique_ptr<EglContext> Create(int widthPx, int heightPx, std::string& error,
                                            Api api = Api::Desktop);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Binds the offscreen framebuffer for drawing and reading.
  void Bind() const;
  // Waits for the frame to be drawn, so a frame's wall time includes the GPU's work.
  void Finish() const;

 private:
  EglContext() = default;
  struct Handles;
  std::unique_ptr<Handles> h_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace eng::gl
