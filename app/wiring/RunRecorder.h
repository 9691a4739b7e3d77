#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/core/Template.h"
#include "game/Definition.h"
#include "game/GameManager.h"
// Writes down each stage attempt of a run for the report: the states with their
// game times, how the attempt ended (where the hole died, or the end score, tier,
// the rank row and the gems it credited to the saved total). An attempt begins
// when a stage becomes READY; a clear is complete once its gems are saved.
class RunRecorder : public eng::Component {
 public:
  // The gems of a clear fly for about a second and are saved 1.3 s after they
  // leave the chest; a clear counts as complete after this long in END_SCENE.
  static constexpr double kGemsSettledSeconds = 2.0;

  struct Attempt {
    int stage = 0;
    std::vector<std::pair<GameState, double>> states;
    bool died = false;
    bool cleared = false;
    double endSceneAt = -1;
    float deathZ = 0;
    int endScore = 0;
    int holePoint = 0;
    int gemsBefore = 0;
    eng::Json rankSigns = eng::Json::array();
    bool rowRead = false;
  };

  // The scene clock at the game scene's start: reported times count from there.
  double timeOrigin = 0;

  const char* TypeName() const override { return "RunRecorder"; }
  void Update() override;
  void OnDestroy() override;

  const std::vector<Attempt>& attempts() const { return attempts_; }
  // Cleared attempts whose gems have been saved.
  int CompletedClears() const;
  // One attempt as the report shows it.
  eng::Json AttemptJson(size_t index) const;
  eng::Json AllJson() const;
  // The gem total in the preference store: what a restart would find.
  static int SavedGems();

 private:
  void OnState();
  // The rank row as the overlay shows it now: each sign's value, greyed-out or not.
  static eng::Json RankRow();

  eng::Subscription stateSub_;
  // The game manager listened to; a newly loaded game scene brings another.
  eng::Ref<GameManager> subscribedTo_;
  std::vector<Attempt> attempts_;
};
