#pragma once

#include "engine/platform/VideoPlayer.h"

namespace testing_support {

// A video player whose clips end only when the test says so.
class FakeVideoPlayer : public eng::VideoPlayer {
 public:
  void Play() override {
    playing_ = true;
    RecordPlay(url().empty() ? clip() : url());
  }
  void Stop() override {
    playing_ = false;
    ++stopCount;
  }
  bool isPlaying() const override { return playing_; }
  void Finish() {
    playing_ = isLooping;
    loopPointReached.Raise();
  }
  int stopCount = 0;

 private:
  bool playing_ = false;
};

}  // namespace testing_support
