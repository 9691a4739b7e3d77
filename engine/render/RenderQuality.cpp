/*
 * Keeps the render quality and whether it was chosen in Prefs, and lowers a governor's quality
 * when frames stay long. AddFrame changes only its own state, so storing the result is up to the
 * caller.
 */
#include "engine/render/RenderQuality.h"

#include <algorithm>

#include "engine/prefs/Prefs.h"

namespace eng {

RenderQuality StoredRenderQuality() {
  const int stored =
      Prefs::Default().GetInt(kRenderQualityKey, static_cast<int>(RenderQuality::High));
  // A stored number out of range goes to the nearest end: 7 reads as 2.
  return static_cast<RenderQuality>(std::clamp(stored, 0, 2));
}

void StoreRenderQuality(RenderQuality quality) {
  Prefs::Default().SetInt(kRenderQualityKey, static_cast<int>(quality));
}

bool RenderQualityChosen() {
  return Prefs::Default().GetInt(kRenderQualityChosenKey, 0) == 1;
}

void ChooseRenderQuality(RenderQuality quality) {
  StoreRenderQuality(quality);
  Prefs::Default().SetInt(kRenderQualityChosenKey, 1);
}

bool QualityGovernor::AddFrame(double ms) {
  if (kept_ || quality_ == RenderQuality::Low) return false;
  frames_.push_back(ms);
  if (frames_.size() < kFramesJudged) return false;
  const auto middle = frames_.begin() + static_cast<std::ptrdiff_t>(frames_.size() / 2);
  // The median ignores a few stray long frames.
  std::nth_element(frames_.begin(), middle, frames_.end());
  const bool slow = *middle > kLongFrameMs;
  frames_.clear();
  // Takes two slow batches in a row, and lowering resets the count: four slow batches lower it on
  // the second and fourth.
  const bool lower = slow && lastSlow_;
  lastSlow_ = slow && !lower;
  if (!lower) return false;
  quality_ = static_cast<RenderQuality>(static_cast<int>(quality_) - 1);
  return true;
}

}  // namespace eng
