#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/OverlayRenderer.h"

class GameSession;

// `--headless --render`: every frame of the run, the world and the overlay, drawn
// into an offscreen surface with no display, timed, and written out once as a
// screenshot when asked.
class OffscreenFrames {
 public:
  struct Options {
    int width = 540;
    int height = 960;
    std::optional<std::filesystem::path> screenshot;
    std::optional<double> screenshotAt;  // game seconds; unset: the last frame
  };

  // Null with the reason in error when no context can be made or a shader fails.
  static std::unique_ptr<OffscreenFrames> Create(const Options& options, std::string& error);

  // Plays one frame of the session and draws it; false once the run is over.
  bool Frame(GameSession& session);
  // Writes the screenshot of the last frame when none was taken at a set time.
  bool Finish(std::string& error);

 private:
  explicit OffscreenFrames(Options options) : options_(std::move(options)) {}
  bool Save(std::string& error);

  Options options_;
  std::unique_ptr<eng::gl::EglContext> context_;
  eng::gl::GlRenderer renderer_;
  eng::gl::OverlayRenderer overlay_;
  bool shotTaken_ = false;
  std::string shotError_;
};
