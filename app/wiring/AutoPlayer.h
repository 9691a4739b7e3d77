#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/Definition.h"
#include "hole/HoleDragInput.h"

class Obstacle;
namespace eng {
class Button;
}

// The game's own QA player: it taps to start the run and steers by dragging a
// finger on the road, toward the nearest obstacle ahead that fits the hole and
// away from bombs; after a lost run it taps retry, and after a clear, while it
// has stages left to play, the end screen's next control. Its finger goes through
// the same input queue as the window's pointer, so a recording of its run replays
// without it. It has no randomness, so a run repeats exactly. When a test ad
// covers the game it waits for the ad's close button and taps it, and it answers
// the rating dialog with "Not now".
class AutoPlayer : public eng::Component {
 public:
  void Update() override;

  // Game seconds between the stage being ready and the tap that starts it.
  float startDelay = 0.5f;
  // Game seconds on the death screen before tapping retry.
  float retryDelay = 1.0f;
  // Game seconds on the clear screen before tapping next: the gems have landed
  // and been saved by then.
  float nextDelay = 2.0f;
  // Clears after which it moves on to the next stage; none leaves it on the clear screen.
  int nextStages = 0;
  // Real seconds a close button or the dialog has been up before it is tapped.
  float closeDelay = 0.5f;

 private:
  struct Lane {
    float lo, hi;
  };
  // The x range the hole's centre may take now (ground edges and split divider).
  Lane CurrentLane(float holeSize) const;
  float ChooseTargetX(float holeX, float holeZ, float holeSize, int holeLevel, float lookAhead);
  void CollectObstacles();
  // The finger goes down where no overlay control would take the press, or, to
  // start the run, where a tap starts it.
  void PressFinger(bool toStart);
  void MoveFinger(float dx);
  void LiftFinger();
  // Taps the overlay's control bound to the game manager's `method` where it shows
  // on top; a scene with no such control gets the action itself. False while the
  // control is not there to tap yet.
  bool TapControl(const char* method);
  // While the publisher's screens are up (the loading panel, a test ad, the rating
  // dialog) the player deals with them and nothing else; false when none is up.
  bool AnswerPublisherScreens();
  void TapAt(eng::Vec2 point);

  // One obstacle as the player last saw it. Most of a course stands still, so where
  // it lies is read again only after the shared list of transform versions says it
  // has moved, and the obstacle itself is looked at only when it is within sight.
  struct Watched {
    eng::Ref<Obstacle> obstacle;
    eng::Ref<eng::GameObject> object;
    // The object's place in the shared list of versions, and the version the place
    // below was read at (none yet at 0).
    uint32_t slot = 0;
    uint64_t version = 0;
    float x = 0;
    float z = 0;
  };
  // The object of a live, active obstacle within sight, with its x and its distance
  // ahead of the hole; null for any other.
  static const eng::GameObject* Sighted(Watched& w, float holeZ, float holeSize, float lookAhead,
                                        float& x, float& dz);

  eng::Ref<eng::GameObject> stage_;
  eng::Ref<HoleDragInput> drag_;
  // What can count in a choice, in the stage's order: the bombs, and by level the safe
  // obstacles that can still be swallowed. The rest of a stage (scenery, food of other
  // levels, what has been swallowed) is never looked at again.
  std::vector<Watched> bombs_;
  std::map<int, std::vector<Watched>> foodByLevel_;
  double readySince_ = -1;
  bool fingerDown_ = false;
  eng::Vec2 finger_{0, 0};
  GameState seenState_ = GameState::NONE;
  double stateSince_ = 0;
  // Game time of this screen's tap; negative before it.
  double tappedAt_ = -1;
  // Unscaled time the close button or dialog on show appeared, and of its last tap.
  eng::Ref<eng::Button> closeTarget_;
  double closeSince_ = 0;
  double closeTappedAt_ = -1;
};
