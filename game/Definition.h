#pragma once

#include <cstdint>

// The game's shared vocabulary. The numeric values are stored in stage and
// obstacle templates, so they must never change.

enum class GameState : int32_t { NONE = 0, READY = 1, PLAY = 2, END = 3, END_SCENE = 4, DEATH = 5 };

enum class CameraType : int32_t {
  LEVEL1_READY = 0,
  LEVEL1 = 1,
  LEVEL1_DEATH = 2,
  LEVEL2_READY = 3,
  LEVEL2 = 4,
  LEVEL2_DEATH = 5,
  LEVEL3 = 6,
  END = 7,
  CHEST = 8,
};

enum class ObstacleScoreType : int32_t { NONE = 0, SAFE = 1, BOMB = 2 };

// PARTITON is the stored spelling.
enum class ObstacleUnitType : int32_t { STATIC = 0, PARTITON = 1, MOVEMENT = 2 };

enum class ObstacleTriggerType : int32_t { NONE = 0, CHASE = 1, AVOID = 2, TRANSLATE = 3 };

enum class SplitMode : int32_t { NONE = 0, LEFT = 1, RIGHT = 2 };

enum class StageDifficulty : int32_t { EASY = 0, NORMAL = 1, HARD = 2, CHEAT = 3 };

enum class StageTheme : int32_t { T1 = 0, T2 = 1, T3 = 2 };

enum class EndTheme : int32_t { ANIMAL = 0, AIRPLANE = 1, VEHICLE = 2 };

const char* GameStateName(GameState state);

struct Definition {
  // The fraction of a level's safe obstacles the hole must swallow to fill that
  // level's gauge. Levels below 2 share one column; unknown difficulties read the
  // last row.
  static float GetSubLevelRatio(int level, StageDifficulty diff);
};
