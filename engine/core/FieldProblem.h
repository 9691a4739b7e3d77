#pragma once

#include <string>

namespace eng {

// A loaded value that cannot work: the field's name ("levels", "path[2].wait") and what it
// needs, worded to follow "expected".
struct FieldProblem {
  std::string field;
  std::string expected;
};

}  // namespace eng
