/*
 * Stands in for video playback by advancing a clock: Play picks the source and resets the
 * position, Update moves it on each frame, and ShowFrame puts the matching picture on the surface.
 */
#include "engine/platform/VideoPlayerDesktop.h"

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

namespace eng {

void VideoPlayerDesktop::Play() {
  asset_ = nullptr;
  if (!url().empty()) {
    length_ = 0;
  } else if (auto asset = clip().empty() ? nullptr : Resources::Load<VideoClip>(clip())) {
    length_ = asset->length;
    asset_ = asset;
  } else {
    spdlog::warn("video player on \"{}\": nothing to play (clip \"{}\" not found)",
                 gameObject().Path(), clip());
    return;
  }
  playing_ = true;
  played_ = 0;
  RecordPlay(url().empty() ? clip() : url());
  ShowFrame();
}

void VideoPlayerDesktop::ShowFrame() {
  Image* image = surface.Get();
  if (!image || !asset_ || asset_->frames.empty()) return;
  image->sprite = asset_->FrameAt(played_);
}

void VideoPlayerDesktop::Stop() {
  playing_ = false;
  played_ = 0;
}

void VideoPlayerDesktop::Update() {
  if (!playing_ || length_ <= 0) return;
  played_ += time().unscaledDeltaTime;
  if (played_ >= length_) {
    // Subtracting the length keeps the overshoot, so loops don't drift: with length 12.5, a
    // position of 12.6 wraps to about 0.1.
    if (isLooping)
      played_ -= length_;
    else
      playing_ = false;
    // Raised after the state is settled, so a handler sees isPlaying() already false at the end of
    // a non-looping clip.
    loopPointReached.Raise();
  }
  ShowFrame();
}

ENG_REGISTER_COMPONENT(VideoPlayerDesktop)

}  // namespace eng
