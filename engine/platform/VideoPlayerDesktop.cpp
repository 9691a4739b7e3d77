/*
 * Runs a clip as a timer: Play fetches the length, Update adds elapsed time until that length is
 * reached, and Stop resets the count.
 */
#include "engine/platform/VideoPlayerDesktop.h"

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

namespace eng {

void VideoPlayerDesktop::Play() {
  if (!url().empty()) {
    length_ = 0;
  } else if (auto asset = clip().empty() ? nullptr : Resources::Load<VideoClip>(clip())) {
    length_ = asset->length;
  } else {
    spdlog::warn("video player on \"{}\": nothing to play (clip \"{}\" not found)",
                 gameObject().Path(), clip());
    return;
  }
  playing_ = true;
  played_ = 0;
  RecordPlay(url().empty() ? clip() : url());
}

void VideoPlayerDesktop::Stop() {
  playing_ = false;
  played_ = 0;
}

void VideoPlayerDesktop::Update() {
  if (!playing_ || length_ <= 0) return;
  played_ += time().unscaledDeltaTime;
  if (played_ < length_) return;
  // Subtracting keeps the overshoot: at length 2, a count of 2.1 starts the next round at 0.1.
  if (isLooping)
    played_ -= length_;
  else
    playing_ = false;
  // Raised after the state is settled, so a handler that calls Play is not overwritten.
  loopPointReached.Raise();
}

ENG_REGISTER_COMPONENT(VideoPlayerDesktop)

}  // namespace eng
