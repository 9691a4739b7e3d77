#pragma once

#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/InputEvent.h"

namespace eng {

// Input waiting for the next frame: the window's events and the built-in player's
// taps and drags meet here, so both reach the game (and a recording) the same way.
// Whoever runs the frames takes them just before each frame.
// Reached by scene.System<eng::InputQueue>().
class InputQueue : public SceneSystem {
 public:
  explicit InputQueue(Scene& scene);

  void Push(const InputEvent& event) { pending_.push_back(event); }
  // Everything pushed since the last call, oldest first.
  std::vector<InputEvent> Take();

 private:
  std::vector<InputEvent> pending_;
};

}  // namespace eng
