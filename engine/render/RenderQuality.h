#pragma once

#include <cstddef>
#include <vector>

namespace eng {

// How much the picture may cost, lowest first: Low draws neither shadows nor
// smoothed edges, Medium draws shadows, High both.
enum class RenderQuality { Low = 0, Medium = 1, High = 2 };

// The quality is kept between launches under this preference: what the player chose
// on the settings panel, or what the machine last managed if it lowered it since.
inline constexpr const char* kRenderQualityKey = "QUALITY";
// Set once the player picks a quality on the settings panel: from then on long frames
// no longer lower it, as a choice that undid itself would read as a fault.
inline constexpr const char* kRenderQualityChosenKey = "QUALITY_CHOSEN";
// The stored quality; High until the player or long frames have lowered it.
RenderQuality StoredRenderQuality();
void StoreRenderQuality(RenderQuality quality);
bool RenderQualityChosen();
// The player's own pick, kept under both keys.
void ChooseRenderQuality(RenderQuality quality);

// Lowers the quality one step at a time while drawn frames run long: when the
// medians of two stretches of frames in a row are over the limit, so a moment of
// load (a level being built, another program busy) costs nothing. It never raises
// it again by itself, so the picture does not flicker between levels on a machine
// at the edge.
class QualityGovernor {
 public:
  // Frames a judgement is made on: about a second and a half at 60 a second.
  static constexpr size_t kFramesJudged = 90;
  // Below 40 frames a second a drag no longer feels direct.
  static constexpr double kLongFrameMs = 25;

  // A quality the player chose is kept whatever the frames.
  explicit QualityGovernor(RenderQuality start, bool chosenByPlayer = false)
      : quality_(start), kept_(chosenByPlayer) {}

  RenderQuality quality() const { return quality_; }
  // Counts one drawn frame; true when the quality has just been lowered.
  bool AddFrame(double ms);

 private:
  RenderQuality quality_;
  bool kept_;
  std::vector<double> frames_;
  bool lastSlow_ = false;
};

}  // namespace eng
