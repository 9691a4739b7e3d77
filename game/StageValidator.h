#pragma once

#include <string>
#include <vector>

namespace eng {
class GameObject;
}

// Checks a freshly built stage for what the game needs to play it: the named
// objects of the course, a hole, and obstacle values within range. Each problem
// names the object path and, where there is one, the field.
struct StageValidator {
  static std::vector<std::string> Check(eng::GameObject& stage);
};
