#pragma once

#include <vector>

namespace eng::gl {

struct UiVertex {
  // A point of the batch's space: surface pixels from the bottom-left corner for the
  // screen overlay, world units for a canvas standing in the scene.
  float x, y, z;
  float u, v;
  float r, g, b, a;
};

// A pixel rectangle drawing is limited to, from the surface's bottom-left corner.
struct UiScissor {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const UiScissor&) const = default;
};

// Overlay elements as one list of triangles, cut into runs that share a texture
// and a scissor rectangle: each run is one draw call, so consecutive pieces with the
// same picture or glyph page cost nothing extra.
class UiBatch {
 public:
  struct Command {
    unsigned int texture = 0;
    UiScissor scissor;
    int first = 0;
    int count = 0;
  };

  // Starts a frame; drawing is limited to `scissor` until SetScissor changes it.
  void Clear(const UiScissor& scissor);
  void SetScissor(const UiScissor& scissor) { scissor_ = scissor; }
  // A polygon every point of which its first vertex sees (a convex shape or a fan
  // around a centre), as a fan of triangles from that vertex.
  void AddFan(unsigned int texture, const UiVertex* vertices, int count);
  // Triangles as they are, three vertices each (a run of another batch).
  void AddTriangles(unsigned int texture, const UiVertex* vertices, int count);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<Command>& commands() const { return commands_; }

 private:
  void Extend(unsigned int texture);

  std::vector<UiVertex> vertices_;
  std::vector<Command> commands_;
  UiScissor scissor_;
};

}  // namespace eng::gl
