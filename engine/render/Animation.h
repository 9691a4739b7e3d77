#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

// A legacy clip player. No clips are sampled here: it records what it was asked
// to play, which is what the game and its tests depend on; the renderer reads the
// last clip to pose the object.
class Animation : public Component {
 public:
  const char* TypeName() const override { return "Animation"; }
  void Visit(FieldVisitor& v) override;

  bool Play(const std::string& clip);
  bool Play() { return Play(defaultClip); }
  void Stop();
  bool isPlaying() const { return playing_; }
  const std::string& lastPlayed() const { return lastPlayed_; }
  const std::vector<std::string>& history() const { return history_; }

  std::string defaultClip;
  std::vector<std::string> clips;

 private:
  bool playing_ = false;
  std::string lastPlayed_;
  std::vector<std::string> history_;
};

}  // namespace eng
