/*
 * Keeps a list of showings for each surface, with the times it appeared and went away, and gives
 * them out as JSON. Update looks at what is visible and passes it to Track, which opens or closes
 * an entry when that differs from the last call. Start adds the reward event, which marks an entry
 * Track has opened. MarkGameStart sets the zero of both clocks and collects the promotion buttons,
 * so it belongs before the first Update.
 */
#include "app/wiring/PublisherRecorder.h"

#include "engine/core/Scene.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/AdMediationScreen.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ReviewDialogScreen.h"
#include "engine/platform/VideoPlayer.h"
#include "publisher/AdTestScript.h"
#include "publisher/CPButton.h"

void PublisherRecorder::Start() {
  reward_ = eng::Platform::Ads()->OnRewardedAdReceivedRewardEvent.Subscribe(
      [this](const std::string&, const eng::AdReward&, const eng::AdInfo&) {
        // The reward goes to the newest rewarded showing, even one already closed, and replaces
        // the false it was opened with. With no showing yet it is dropped.
        auto& rewarded = showings_["rewarded"];
        if (!rewarded.empty()) rewarded.back().detail = {{"rewarded", true}};
      });
}

void PublisherRecorder::MarkGameStart() {
  unscaledOrigin_ = time().unscaledTime;
  gameOrigin_ = time().time;
  panel_.Reset(scene().FindObjectOfType<Larkspur::AdTestScript>(true));
  promotions_.clear();
  for (Larkspur::CPButton* button : scene().FindObjectsOfType<Larkspur::CPButton>(true))
    promotions_.emplace_back(button);
}

bool PublisherRecorder::Covers(const std::string& surface) {
  return surface == "interstitial" || surface == "rewarded" || surface == "reviewPrompt";
}

void PublisherRecorder::Update() {
  // Searched for again on each update until found, then kept.
  if (!ads_) ads_.Reset(scene().FindObjectOfType<eng::AdMediationScreen>(true));
  if (!review_) review_.Reset(scene().FindObjectOfType<eng::ReviewDialogScreen>(true));
  using Card = eng::AdMediationScreen::Card;
  const Card card = ads_ ? ads_->card() : Card::None;
  Track("interstitial", card == Card::Interstitial);
  Track("rewarded", card == Card::Rewarded, {{"rewarded", false}});
  Track("banner", ads_ && ads_->bannerShown());
  Track("reviewPrompt", review_ && review_->dialogOpen());
  Track("testPanel", panel_ && panel_->isOpen());

  eng::Json promotion;
  // When several buttons are playing, the last in the list gives the name; when none is, promotion
  // stays null and the surface counts as hidden.
  for (const eng::Ref<Larkspur::CPButton>& ref : promotions_) {
    const Larkspur::CPButton* button = ref.Get();
    if (!button) continue;
    const eng::VideoPlayer* player = button->_vp.Get();
    const Larkspur::CPVideoList* list = button->videoList();
    if (!player || !player->isPlaying() || !list || list->list.empty()) continue;
    promotion = {{"promotion", list->Item(button->mediaIndex()).name}};
  }
  Track("crossPromotion", !promotion.is_null(), promotion);
}

// When was is true, the list's last entry is the open one, which is what makes list.back() valid
// here.
void PublisherRecorder::Track(const std::string& surface, bool visible, const eng::Json& detail) {
  auto& list = showings_[surface];
  bool& was = visible_[surface];
  const eng::Time& t = time();
  // A new detail splits a showing in two: if promotion A gives way to B at 6.5, A closes and B
  // opens at 6.5. Covering surfaces are left out because Update keeps passing rewarded false,
  // which would otherwise split an ad once its reward had arrived.
  const bool changed =
      was && visible && !detail.is_null() && !Covers(surface) && list.back().detail != detail;
  const double unscaled = t.unscaledTime - unscaledOrigin_;
  const double game = t.time - gameOrigin_;
  if (was && (!visible || changed)) {
    list.back().closed = unscaled;
    list.back().gameClosed = game;
    was = false;
  }
  if (!was && visible) {
    list.push_back({unscaled, std::nullopt, game, std::nullopt, true, detail});
    was = true;
  }
  // Starts true and is combined on every update while open, so a single update with sound on
  // leaves it false for good.
  if (was && Covers(surface)) list.back().muted = list.back().muted && eng::Audio::Get().muted();
}

eng::Json PublisherRecorder::Json() const {
  eng::Json out = eng::Json::object();
  for (const char* surface : kSurfaces) {
    eng::Json entries = eng::Json::array();
    // A surface that was never shown still gets its key, with an empty array.
    if (auto it = showings_.find(surface); it != showings_.end()) {
      for (const Showing& s : it->second) {
        eng::Json e = {{"shown", s.shown}, {"gameShown", s.gameShown}};
        // Track sets both closing times together, so testing one is enough. An entry still open
        // has neither key.
        if (s.closed) {
          e["closed"] = *s.closed;
          e["gameClosed"] = *s.gameClosed;
        }
        if (Covers(surface)) e["muted"] = s.muted;
        if (s.detail.is_object()) e.update(s.detail);
        entries.push_back(std::move(e));
      }
    }
    out[surface] = std::move(entries);
  }
  return out;
}
