/*
 * Hands over the waiting events and leaves the queue empty.
 */
#include "engine/input/InputQueue.h"

#include <utility>

namespace eng {

InputQueue::InputQueue(Scene&) {}

std::vector<InputEvent> InputQueue::Take() {
  return std::exchange(pending_, {});
}

}  // namespace eng
