#pragma once

#include <string>
#include <vector>

#include "engine/render/gl/CanvasBatcher.h"
#include "engine/render/gl/UiBatch.h"

namespace eng {
class Canvas;
class Scene;
}  // namespace eng

namespace eng::gl {

struct ViewSetup;

// Draws the canvases that stand in the world (a size painted on the road, a rank
// sign at an end point) inside the 3D frame, through the camera: they grow and
// shrink with distance, what stands in front of them hides them, and a canvas
// lying on the ground is cut by the hole's opening as the road is. Canvases the
// camera cannot see cost nothing beyond their bounds.
class WorldCanvasRenderer {
 public:
  bool Init(std::string& error);
  // Draws the scene's world canvases into the bound framebuffer, over the depth
  // and the hole's stencil mark the world left there, fogged as the world is;
  // returns the draw calls.
  int Draw(Scene& scene, const ViewSetup& view, int widthPx, int heightPx, const DistanceFog& fog);

  // This frame's geometry: canvases lying on the ground, then those standing.
  const UiBatch& onGround() const { return onGround_; }
  const UiBatch& standing() const { return standing_; }

 private:
  struct Seen {
    Canvas* canvas;
    float along;  // distance in front of the camera
    bool onGround;
  };
  void Gather(Scene& scene, const ViewSetup& view);
  void MergeMarkings(size_t count);

  CanvasBatcher elements_;
  std::vector<Seen> seen_;
  std::vector<UiBatch> markings_;  // each ground canvas's own runs, before they merge
  UiBatch onGround_;
  UiBatch standing_;
};

}  // namespace eng::gl
