#include "engine/render/gl/UiBatch.h"

namespace eng::gl {

void UiBatch::Clear(const UiScissor& scissor) {
  vertices_.clear();
  commands_.clear();
  scissor_ = scissor;
}

void UiBatch::AddFan(unsigned int texture, const UiVertex* v, int count) {
  if (count < 3) return;
  if (commands_.empty() || commands_.back().texture != texture ||
      !(commands_.back().scissor == scissor_))
    commands_.push_back({texture, scissor_, static_cast<int>(vertices_.size()), 0});
  for (int i = 1; i + 1 < count; ++i) {
    vertices_.push_back(v[0]);
    vertices_.push_back(v[i]);
    vertices_.push_back(v[i + 1]);
  }
  commands_.back().count += 3 * (count - 2);
}

}  // namespace eng::gl
