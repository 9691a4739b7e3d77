#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

namespace eng {
class GameObject;
class TweenSequence;
}  // namespace eng

class GameCanvas;

// The canvas's end-of-stage presentation: the rank row the hole glides along, the
// greyed-out signs that fill a tier, the tier banner and the gem reward flying to
// the counter. It reads and writes the canvas's fields.
class EndScreen {
 public:
  static constexpr const char* kRankImagePath = "Prefabs/UI/Rank Image";
  static constexpr const char* kChestGemPath = "Prefabs/UI/Chest Gem";

  explicit EndScreen(GameCanvas& canvas) : c_(canvas) {}

  void ClearRankSprite();
  void AddRankSprite(int value, eng::GameObject* worldSprite, float time);
  void EndRankSprite(float time);
  void ShowEndBanner();
  void CreateClearGem(eng::Vec3 worldPos);
  eng::Sequence FailRankSequence();

  // The distance of a row slot from the row's centre, from the widths of the
  // tier's signs start..end (see the slot table in EndSpriteMove).
  static float CalcPos(const std::vector<float>& widths, int start, int end, bool right,
                       bool startHalf, bool endHalf);
  // 0 for values 0..3, 1 for 4..6, 2 above.
  static int RankTier(int value);

 private:
  eng::Sequence ClearButtonSequence();
  void Disappear(int level, float time);
  void EndSpriteMove(int level, float time);
  void Wave(int level, float time, float at, eng::TweenSequence& seq);
  eng::GameObject* MakeFailSign(int value);

  GameCanvas& c_;
};
