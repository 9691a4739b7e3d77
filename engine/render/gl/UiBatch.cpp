/*
 * Appends triangles to one vertex list, starting a new command when the texture or scissor
 * changes.
 */
#include "engine/render/gl/UiBatch.h"

namespace eng::gl {

void UiBatch::Clear(const UiScissor& scissor) {
  vertices_.clear();
  commands_.clear();
  scissor_ = scissor;
}

// A new command starts empty at the list's end, so callers append vertices and raise its count
// right afterwards.
void UiBatch::Extend(unsigned int texture) {
  if (commands_.empty() || commands_.back().texture != texture ||
      !(commands_.back().scissor == scissor_))
    commands_.push_back({texture, scissor_, static_cast<int>(vertices_.size()), 0});
}

void UiBatch::AddTriangles(unsigned int texture, const UiVertex* v, int count) {
  // An incomplete last triangle is dropped: 7 vertices become 6.
  count -= count % 3;
  if (count <= 0) return;
  Extend(texture);
  vertices_.insert(vertices_.end(), v, v + count);
  commands_.back().count += count;
}

void UiBatch::AddFan(unsigned int texture, const UiVertex* v, int count) {
  if (count < 3) return;
  Extend(texture);
  // Five points give triangles 0-1-2, 0-2-3 and 0-3-4.
  for (int i = 1; i + 1 < count; ++i) {
    vertices_.push_back(v[0]);
    vertices_.push_back(v[i]);
    vertices_.push_back(v[i + 1]);
  }
  commands_.back().count += 3 * (count - 2);
}

}  // namespace eng::gl
