#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/platform/VideoPlayer.h"
#include "publisher/CPVideoList.h"

namespace Larkspur {

// A button that plays a promotion video of another of the publisher's games, drawn at
// random by weight, and opens that game's store page when tapped. It needs a video
// player on its own object and a button in its subtree.
class CPButton : public eng::Component {
 public:
  static constexpr const char* kDefaultVideoList = "VideoList";

  const char* TypeName() const override { return "CPButton"; }
  void Visit(eng::FieldVisitor& v) override;

  void Awake() override;
  void OnEnable() override { shuffleVideo(); }
  void OnDisable() override { stopPlayback(); }
  void OnApplicationFocus(bool focus) override;

  // The entry a draw r in [0, total weight] lands on; `current` when r is the total.
  static int PickMedia(const std::vector<VideoAndUrl>& list, float r, int current);

  int mediaIndex() const { return _mediaIndex; }
  const CPVideoList* videoList() const { return list_.get(); }

  eng::Ref<eng::VideoPlayer> _vp;
  // Resource path of the promotion list; "VideoList" when left empty.
  std::string _videoList;

 private:
  void RemoveUnusable();
  void SortByWeight();
  void stopPlayback();
  void shuffleVideo();
  void linkToStore();

  std::shared_ptr<CPVideoList> list_;
  int _mediaIndex = 0;
  eng::Subscription click_;
};

}  // namespace Larkspur
