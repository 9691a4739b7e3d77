/*
 * Picks a promotion video by weighted draw, plays it, and opens the matching store page on a
 * click. Awake loads, filters and sorts the list; each enable or focus gain then draws again, and
 * _mediaIndex ties the playing clip to the link.
 */
#include "publisher/CPButton.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <numeric>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"

namespace Larkspur {

void CPButton::Visit(eng::FieldVisitor& v) {
  v.Field("_vp", _vp);
  v.Field("_videoList", _videoList);
}

void CPButton::Awake() {
  list_ = eng::Resources::Load<CPVideoList>(_videoList.empty() ? kDefaultVideoList : _videoList);
  if (!_vp) _vp = gameObject().GetComponent<eng::VideoPlayer>();
  if (!_vp) spdlog::warn("CPButton on \"{}\" has no video player", gameObject().Path());
  // Must come before the sort and the empty check, because it also replaces a missing list with an
  // empty one.
  RemoveUnusable();
  SortByWeight();
  if (list_->list.empty()) {
    spdlog::error("No CP video and url found!");
    scene().Destroy(&gameObject());
    return;
  }
  if (auto* button = gameObject().GetComponentInChildren<eng::Button>(true))
    click_ = button->onClick.Subscribe([this] { linkToStore(); });
}

// Entries are dropped from the shared list itself, so the rest of the run sees the
// filtered list too.
void CPButton::RemoveUnusable() {
  if (!list_) list_ = std::make_shared<CPVideoList>();
  auto& list = list_->list;
  // Walks backwards so that an erase shifts only entries already checked.
  for (size_t i = list.size(); i-- > 0;) {
    if (!list[i].androidUrl.empty() && list[i].videoClip) continue;
    spdlog::warn("Removing {} because it does not contain store url or video", list[i].name);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Heaviest first. A stable sort keeps designer order among equal weights.
void CPButton::SortByWeight() {
  std::stable_sort(list_->list.begin(), list_->list.end(),
                   [](const VideoAndUrl& a, const VideoAndUrl& b) { return a.weight > b.weight; });
}

// Subtracts weights until the draw falls inside one. With weights 5, 3, 2 and r = 6, the first
// leaves 1, which is below 3, so index 1 is returned. An entry of weight 0 is never hit.
int CPButton::PickMedia(const std::vector<VideoAndUrl>& list, float r, int current) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (r < list[i].weight) return static_cast<int>(i);
    r -= list[i].weight;
  }
  return current;
}

void CPButton::OnApplicationFocus(bool focus) {
  if (focus)
    shuffleVideo();
  else
    stopPlayback();
}

void CPButton::stopPlayback() {
  if (_vp) _vp->Stop();
}

void CPButton::shuffleVideo() {
  // Covers calls made before Awake has loaded the list.
  if (!list_ || list_->list.empty()) return;
  const float sum = std::accumulate(list_->list.begin(), list_->list.end(), 0.0f,
                                    [](float s, const VideoAndUrl& v) { return s + v.weight; });
  // If all weights are 0 the draw is 0, no entry matches and the index stays as it was.
  _mediaIndex = PickMedia(list_->list, scene().random().Stream("promotion draw").Range(0.0f, sum),
                          _mediaIndex);
  if (!_vp) return;
  // The clip is present because RemoveUnusable dropped entries without one.
  _vp->SetClip(list_->Item(_mediaIndex).videoClip->resourcePath);
  _vp->Play();
}

void CPButton::linkToStore() {
  if (!list_ || list_->list.empty()) return;
  const std::string& url = list_->Item(_mediaIndex).url();
  if (auto opener = eng::Platform::Find<eng::UrlOpener>())
    opener->Open(url);
  else
    spdlog::warn("CPButton: no way to open {} on this platform", url);
}

ENG_REGISTER_COMPONENT(CPButton)

}  // namespace Larkspur
