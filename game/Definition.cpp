/*
 * Turns game states into names and looks up gauge ratios by level and difficulty.
 */
#include "game/Definition.h"

const char* GameStateName(GameState state) {
  switch (state) {
    case GameState::NONE:
      return "NONE";
    case GameState::READY:
      return "READY";
    case GameState::PLAY:
      return "PLAY";
    case GameState::END:
      return "END";
    case GameState::END_SCENE:
      return "END_SCENE";
    case GameState::DEATH:
      return "DEATH";
  }
  // Reached only by a value outside the enum, such as one cast from a number.
  return "UNKNOWN";
}

float Definition::GetSubLevelRatio(int level, StageDifficulty diff) {
  const bool low = level < 2;
  switch (diff) {
    case StageDifficulty::EASY:
      return low ? 0.4f : 0.6f;
    case StageDifficulty::NORMAL:
      return low ? 0.43f : 1.0f;
    case StageDifficulty::HARD:
      return low ? 0.47f : 1.4f;
    // CHEAT lands here too: 0.5 at level 1, 1.9 from level 2 on.
    default:
      return low ? 0.5f : 1.9f;
  }
}
