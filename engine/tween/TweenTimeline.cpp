#include "engine/tween/TweenTimeline.h"

#include <algorithm>

namespace eng {

// A sequence keeps the pace of its parts unless it is given an ease of its own.
TweenTimeline::TweenTimeline() : TweenCore(0) {
  ease = Ease::Linear;
}

void TweenTimeline::Add(TweenCore* tween, double at) {
  tween->parent = this;
  if (tween->Endless()) tween->SetLoops(1);
  Insert({at, tween, 0, false, false});
  lastStart_ = at;
}

void TweenTimeline::AddCallback(std::function<void()> fn, double at) {
  callbacks_.push_back(std::move(fn));
  Insert({at, nullptr, static_cast<uint32_t>(callbacks_.size() - 1), false, false});
  length_ = std::max(length_, at);
  TimingChanged();
}

void TweenTimeline::AddInterval(double seconds) {
  length_ = LoopDuration() + std::max(seconds, 0.0);
  TimingChanged();
}

void TweenTimeline::Prepend(double seconds) {
  if (seconds <= 0) return;
  for (Entry& e : entries_) e.start += seconds;
  length_ += seconds;
  lastStart_ += seconds;
  TimingChanged();
}

float TweenTimeline::LoopDuration() const {
  if (lengthKnown_) return loopDuration_;
  double end = length_;
  for (const Entry& e : entries_)
    if (e.tween) end = std::max(end, e.start + e.tween->FullDuration());
  loopDuration_ = static_cast<float>(end);
  lengthKnown_ = true;
  return loopDuration_;
}

void TweenTimeline::CollectChildren(std::vector<TweenCore*>& out) const {
  for (const Entry& e : entries_)
    if (e.tween) out.push_back(e.tween);
}

void TweenTimeline::Insert(Entry entry) {
  auto at = std::upper_bound(entries_.begin(), entries_.end(), entry.start,
                             [](double s, const Entry& e) { return s < e.start; });
  entries_.insert(at, entry);
  TimingChanged();
}

void TweenTimeline::Render(int loop, float t, bool backwards) {
  const double time = static_cast<double>(Eased(backwards ? 1.0f - t : t)) * LoopDuration();
  if (loop != pass_) ChangePass(loop);
  // Time runs back on a yoyo pass, under an overshooting ease, or when an outer
  // sequence plays this one backwards.
  if (time < shown_)
    PlayBackward(time);
  else
    PlayForward(time);
  shown_ = time;
}

void TweenTimeline::RewindValues() {
  RewindEntries();
  pass_ = 0;
  shown_ = 0;
}

void TweenTimeline::ReopenChildren() {
  ReopenEntries();
}

// Plays out the pass being left so its remaining callbacks run and its tweens
// land, then sets up the new pass: a restart puts every value back to where the
// first pass began; a yoyo pass goes on from where the last one stopped, and
// its callbacks run again on the next pass out.
void TweenTimeline::ChangePass(int loop) {
  FinishPass(pass_);
  if (loopType == LoopType::Restart) {
    RewindEntries();
    shown_ = 0;
  } else {
    if (loop - pass_ > 1) FinishPass(loop - 1);
    if (!Backwards(loop)) ReopenEntries();
  }
  pass_ = loop;
}

void TweenTimeline::FinishPass(int loop) {
  shown_ = Backwards(loop) ? 0 : LoopDuration();
  if (Backwards(loop))
    PlayBackward(shown_);
  else
    PlayForward(shown_);
}

void TweenTimeline::PlayForward(double time) {
  for (size_t i = 0; i < entries_.size() && !killed(); ++i) {
    Entry& e = entries_[i];
    if (e.start > time) break;
    if (!e.tween) {
      if (e.fired) continue;
      e.fired = true;
      if (auto fn = callbacks_[e.callback]) fn();
      continue;
    }
    if (e.settled) continue;
    TweenCore* c = e.tween;
    if (!c->killed() && !c->complete()) c->Goto(std::min(time - e.start, c->FullDuration()), true);
    // Nothing but this timeline opens a finished part again, and it clears the mark
    // when it does: until then the part is passed over without being looked at.
    e.settled = c->killed() || c->complete();
  }
}

// The state at `time` on the way back equals the state there on the way out:
// tweens not reached by then show their start values (the earliest start
// winning), and the ones reached are shown on top, in start order. Callbacks do
// not run backwards.
void TweenTimeline::PlayBackward(double time) {
  for (Entry& e : entries_) e.settled = false;
  for (TweenCore* c : Unreached(time)) {
    c->Goto(c->delay(), false);
    c->Reopen();
  }
  for (size_t i = 0; i < entries_.size() && !killed(); ++i) {
    TweenCore* c = entries_[i].tween;
    if (!c || c->killed() || !c->started()) continue;
    const double local = time - entries_[i].start;
    if (local < c->delay()) continue;
    c->Goto(std::min(local, c->FullDuration()), false);
    if (local < c->FullDuration()) c->Reopen();
  }
}

void TweenTimeline::RewindEntries() {
  for (Entry& e : entries_) {
    e.fired = false;
    e.settled = false;
  }
  for (TweenCore* c : Unreached(-1.0)) c->Rewind();
}

// Started tweens whose own start (delay included) lies after `time`, latest first.
std::vector<TweenCore*> TweenTimeline::Unreached(double time) const {
  std::vector<std::pair<double, TweenCore*>> found;
  for (const Entry& e : entries_) {
    TweenCore* c = e.tween;
    if (c && !c->killed() && c->started() && e.start + c->delay() > time)
      found.emplace_back(e.start + c->delay(), c);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<TweenCore*> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

void TweenTimeline::ReopenEntries() {
  for (Entry& e : entries_) {
    e.fired = false;
    e.settled = false;
    if (e.tween) e.tween->Reopen();
  }
}

}  // namespace eng
