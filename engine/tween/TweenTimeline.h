#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/tween/TweenCore.h"

namespace eng {

// The playing part of a TweenSequence: tweens and callbacks placed at times on
// one timeline. The timeline drives its tweens itself; they no longer run on
// their own. Entries are kept in order of their start times (ties in the order
// they were added), and a later tween that works on the same value wins.
class TweenTimeline : public TweenCore {
 public:
  TweenTimeline();

  // Places a tween at `at` seconds; an endless one plays one pass here.
  void Add(TweenCore* tween, double at);
  void AddCallback(std::function<void()> fn, double at);
  // Makes the timeline longer by `seconds` of nothing at its end.
  void AddInterval(double seconds);
  // Moves everything later by `seconds`.
  void Prepend(double seconds);
  // Where the last placed tween starts: Join places the next one there.
  double lastStart() const { return lastStart_; }

  float LoopDuration() const override;
  void CollectChildren(std::vector<TweenCore*>& out) const override;

 private:
  // A tween, or the callback of that index when there is none. Kept small, as the
  // timeline walks its entries every frame.
  struct Entry {
    double start;
    TweenCore* tween;
    uint32_t callback;
    bool fired;
    // The tween was seen finished or killed in this pass.
    bool settled;
  };

  void ForgetLength() override { lengthKnown_ = false; }
  void Insert(Entry entry);
  void Render(int loop, float t, bool backwards) override;
  void RewindValues() override;
  void ReopenChildren() override;
  void ChangePass(int loop);
  void FinishPass(int loop);
  void PlayForward(double time);
  void PlayBackward(double time);
  void RewindEntries();
  std::vector<TweenCore*> Unreached(double time) const;
  void ReopenEntries();

  // What a frame reads first: the entries, the pass and the time shown last in it,
  // and the length of a pass, worked out again only once the timing of an entry
  // has changed.
  std::vector<Entry> entries_;
  double shown_ = 0;
  int pass_ = 0;
  mutable float loopDuration_ = 0;
  mutable bool lengthKnown_ = false;
  std::vector<std::function<void()>> callbacks_;
  double length_ = 0;
  double lastStart_ = 0;
};

}  // namespace eng
