#pragma once

#include "engine/platform/VideoPlayer.h"

namespace eng {

// Decodes nothing: a clip "plays" for its length on the unscaled clock and then
// reports its end, so screens that wait for a video behave as on a phone, headless
// or not; a clip's pictures are shown on the surface image as it plays. A URL stream
// has no known length and plays until stopped.
class VideoPlayerDesktop : public VideoPlayer {
 public:
  void Play() override;
  void Stop() override;
  bool isPlaying() const override { return playing_; }
  void Update() override;
  void OnDisable() override { Stop(); }

 private:
  bool playing_ = false;
  void ShowFrame();

  std::shared_ptr<const VideoClip> asset_;  // null for a URL
  float length_ = 0;  // 0 for a URL: no end
  float played_ = 0;
};

}  // namespace eng
