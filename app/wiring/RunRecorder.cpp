/*
 * Listens to the game manager's state changes and builds a list of attempts, which AttemptJson and
 * AllJson turn into report data on request. Update attaches OnState to the current manager and,
 * once a clear has settled, stores the rank row. OnState starts attempts and fills in the newest
 * one, so list order is play order. Times are kept on the raw scene clock, and timeOrigin is
 * subtracted only when the JSON is built.
 */
#include "app/wiring/RunRecorder.h"

#include <string>

#include "course/StageCheckPoint.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "hud/GameCanvas.h"

namespace {
// The key the save data keeps the gem total under.
constexpr const char* kGemKey = "GEM";
constexpr std::string_view kSignPicture = "UI/Rank/Rank";
// This path also begins with kSignPicture, so RankRow has to test for the grey one first.
// "UI/Rank/RankFail5" cut at the shorter prefix would leave "Fail5", on which std::stoi throws.
constexpr std::string_view kGreyPicture = "UI/Rank/RankFail";
}  // namespace

void RunRecorder::Update() {
  GameManager* gm = GameManager::Instance;
  if (!gm) return;
  if (subscribedTo_.Get() != gm) {
    stateSub_ = gm->OnChangeState.Subscribe([this] { OnState(); });
    subscribedTo_.Reset(gm);
    // A stage prepared before the recorder was there is already under way.
    if (gm->State() != GameState::NONE) OnState();
  }
  // The row is read once the greyed-out signs after the earned one have joined it.
  if (!attempts_.empty()) {
    Attempt& a = attempts_.back();
    if (a.cleared && !a.rowRead && time().time - a.endSceneAt >= kGemsSettledSeconds) {
      a.rankSigns = RankRow();
      a.rowRead = true;
    }
  }
}

void RunRecorder::OnDestroy() {
  // The callback captures this, so it must not outlive the recorder.
  stateSub_.Release();
}

int RunRecorder::SavedGems() {
  return eng::Prefs::Default().GetInt(kGemKey);
}

eng::Json RunRecorder::RankRow() {
  eng::Json row = eng::Json::array();
  GameManager* gm = GameManager::Instance;
  GameCanvas* canvas = gm ? gm->GetGameCanvas() : nullptr;
  if (!canvas) return row;
  for (const auto& [tier, signs] : canvas->rankSprite) {
    for (const auto& ref : signs) {
      eng::RectTransform* sign = ref.Get();
      const eng::Image* image = sign ? sign->gameObject().GetComponent<eng::Image>() : nullptr;
      if (!image) continue;
      const std::string& picture = image->sprite;
      const bool grey = picture.starts_with(kGreyPicture);
      const std::string_view prefix = grey ? kGreyPicture : kSignPicture;
      if (!picture.starts_with(prefix)) continue;
      row.push_back({{"value", std::stoi(picture.substr(prefix.size()))}, {"greyedOut", grey}});
    }
  }
  return row;
}

void RunRecorder::OnState() {
  GameManager* gm = GameManager::Instance;
  const GameState state = gm->State();
  const double t = time().time;
  if (state == GameState::READY || attempts_.empty()) {
    // If the next stage becomes READY before the settling time is over, the row is read here,
    // because Update looks only at the newest attempt.
    if (!attempts_.empty() && attempts_.back().cleared && !attempts_.back().rowRead) {
      attempts_.back().rankSigns = RankRow();
      attempts_.back().rowRead = true;
    }
    Attempt a;
    a.stage = gm->GetCurrentStage();
    a.gemsBefore = SavedGems();
    attempts_.push_back(std::move(a));
  }
  // Taken after the push_back above, which may move the attempts in memory.
  Attempt& a = attempts_.back();
  a.states.emplace_back(state, t);
  if (state == GameState::DEATH) {
    a.died = true;
    if (Hole* hole = gm->GetHoleObject()) a.deathZ = hole->transform().position().z;
  } else if (state == GameState::END_SCENE) {
    a.cleared = true;
    a.endSceneAt = t;
    a.endScore = gm->GetHoleEndScore();
    a.holePoint = gm->GetHolePoint();
  }
}

// A clear that entered END_SCENE at 48.0 counts from 50.0 on.
int RunRecorder::CompletedClears() const {
  int n = 0;
  for (const Attempt& a : attempts_)
    n += a.cleared && time().time - a.endSceneAt >= kGemsSettledSeconds;
  return n;
}

eng::Json RunRecorder::AttemptJson(size_t index) const {
  const Attempt& a = attempts_[index];
  const bool last = index + 1 == attempts_.size();
  // A later attempt's start is when this one's figures were final.
  const int gemsAfter = last ? SavedGems() : attempts_[index + 1].gemsBefore;
  eng::Json states = eng::Json::array();
  for (const auto& [state, t] : a.states)
    states.push_back({{"state", GameStateName(state)}, {"t", t - timeOrigin}});
  // A clear outranks a death: an attempt that saw both states reports "clear" but keeps its
  // deathZ. With 100 gems before and 125 after, gemsCredited is 25.
  eng::Json j = {
      {"stage", a.stage},       {"result", a.cleared ? "clear" : a.died ? "death" : "unfinished"},
      {"states", states},       {"gemsBefore", a.gemsBefore},
      {"gemsAfter", gemsAfter}, {"gemsCredited", gemsAfter - a.gemsBefore}};
  j["deathZ"] = a.died ? eng::Json(a.deathZ) : eng::Json(nullptr);
  if (a.cleared) {
    j["endScore"] = a.endScore;
    j["rankTier"] = StageCheckPoint::TierOfEndScore(a.endScore);
    j["holePoint"] = a.holePoint;
  } else {
    j["endScore"] = nullptr;
    j["rankTier"] = nullptr;
  }
  // Only the newest attempt can be cleared with its row still unread, so the live overlay still
  // belongs to it. An attempt without a clear gives an empty array.
  j["rankSigns"] = a.rowRead || !a.cleared ? a.rankSigns : RankRow();
  return j;
}

eng::Json RunRecorder::AllJson() const {
  eng::Json list = eng::Json::array();
  for (size_t i = 0; i < attempts_.size(); ++i) list.push_back(AttemptJson(i));
  return list;
}
