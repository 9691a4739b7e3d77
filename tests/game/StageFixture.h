#pragma once

#include <string>

#include "engine/core/Resources.h"
#include "engine/platform/AppPaths.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "game/SaveManager.h"
#include "support/SceneFixture.h"

namespace testing_support {

// What a test stage holds beyond the objects every stage needs.
struct StageSpec {
  int safe[3] = {0, 0, 0};  // safe obstacles per level
  int difficulty = 1;       // NORMAL
  float level1Time = 10;    // 1 or less starts the hole at level 1
  int bombs = 0;
};

// A straight course: the hole at z 0, an END line at z 20, 13 end points from z 24
// (each with its "Rank" and a switched-off effect),
// and dormant obstacles far off the course so that nothing is swallowed by accident.
std::string StageJson(const StageSpec& spec);

// A game scene (save data and game manager) over a temporary asset and data folder.
class GameSceneTest : public SceneTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes "Stages/<n>" and prepares nothing.
  void WriteStage(int n, const StageSpec& spec);
  // Creates the managers; their first frame prepares the saved stage.
  void Launch();

  TempDir assets;
  TempDir data;
  GameManager* gm = nullptr;
};

}  // namespace testing_support
