#pragma once

#include <string_view>

#include "engine/core/Math.h"

struct Util {
  // Parses "#RGB", "#RRGGBB", "#RGBA", "#RRGGBBAA" or a common colour name
  // ("red", "teal", ...). Alpha is 1 when the text gives none; a text that does
  // not parse gives (0, 0, 0, 0).
  static eng::Color ToColor(std::string_view htmlColor);
};
