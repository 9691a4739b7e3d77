#include "engine/tween/TweenTimeline.h"

#include <algorithm>

namespace eng {

// A sequence keeps the pace of its parts unless it is given an ease of its own.
TweenTimeline::TweenTimeline() : TweenCore(0) {
  ease = Ease::Linear;
}

void TweenTimeline::Add(TweenCore* tween, double at) {
  tween->parent = this;
  if (tween->Endless()) tween->loops = 1;
  Insert({at, tween, nullptr, false});
  lastStart_ = at;
}

void TweenTimeline::AddCallback(std::function<void()> fn, double at) {
  Insert({at, nullptr, std::move(fn), false});
  length_ = std::max(length_, at);
}

void TweenTimeline::AddInterval(double seconds) {
  length_ = LoopDuration() + std::max(seconds, 0.0);
}

void TweenTimeline::Prepend(double seconds) {
  if (seconds <= 0) return;
  for (Entry& e : entries_) e.start += seconds;
  length_ += seconds;
  lastStart_ += seconds;
}

float TweenTimeline::LoopDuration() const {
  double end = length_;
  for (const Entry& e : entries_)
    if (e.tween) end = std::max(end, e.start + e.tween->FullDuration());
  return static_cast<float>(end);
}

void TweenTimeline::CollectChildren(std::vector<TweenCore*>& out) const {
  for (const Entry& e : entries_)
    if (e.tween) out.push_back(e.tween);
}

void TweenTimeline::Insert(Entry entry) {
  auto at = std::upper_bound(entries_.begin(), entries_.end(), entry.start,
                             [](double s, const Entry& e) { return s < e.start; });
  entries_.insert(at, std::move(entry));
}

void TweenTimeline::Render(int loop, float t, bool backwards) {
  const double time = static_cast<double>(Eased(backwards ? 1.0f - t : t)) * LoopDuration();
  if (loop != pass_) ChangePass(loop);
  if (backwards)
    PlayBackward(time);
  else
    PlayForward(time);
}

void TweenTimeline::RewindValues() {
  RewindEntries();
  pass_ = 0;
}

// Plays out the pass being left so its remaining callbacks run and its tweens
// land, then sets up the new pass: a restart puts every value back to where the
// first pass began; a yoyo pass starts where the last one stopped.
void TweenTimeline::ChangePass(int loop) {
  FinishPass(pass_);
  if (loopType == LoopType::Restart) {
    RewindEntries();
  } else {
    ReopenEntries();
    if (loop - pass_ > 1) {
      FinishPass(loop - 1);
      ReopenEntries();
    }
  }
  pass_ = loop;
}

void TweenTimeline::FinishPass(int loop) {
  if (Backwards(loop))
    PlayBackward(0);
  else
    PlayForward(LoopDuration());
}

void TweenTimeline::PlayForward(double time) {
  for (size_t i = 0; i < entries_.size() && !killed(); ++i) {
    Entry& e = entries_[i];
    if (e.start > time) break;
    if (e.callback) {
      if (e.fired) continue;
      e.fired = true;
      auto fn = e.callback;
      fn();
      continue;
    }
    TweenCore* c = e.tween;
    if (c->killed() || c->complete()) continue;
    c->Goto(std::min(time - e.start, c->FullDuration()), true);
  }
}

// Callbacks do not run backwards; tweens not reached yet keep their start values.
void TweenTimeline::PlayBackward(double time) {
  for (size_t i = entries_.size(); i-- > 0 && !killed();) {
    TweenCore* c = entries_[i].tween;
    if (!c || c->killed() || !c->started()) continue;
    const double local = std::clamp(time - entries_[i].start, 0.0, c->FullDuration());
    c->Goto(std::max(local, static_cast<double>(c->delay)), false);
  }
}

// Latest first, so where several tweens drive one value the earliest start wins.
void TweenTimeline::RewindEntries() {
  for (size_t i = entries_.size(); i-- > 0;) {
    Entry& e = entries_[i];
    e.fired = false;
    if (e.tween && !e.tween->killed()) e.tween->Rewind();
  }
}

void TweenTimeline::ReopenEntries() {
  for (Entry& e : entries_) {
    e.fired = false;
    if (e.tween) e.tween->Reopen();
  }
}

}  // namespace eng
