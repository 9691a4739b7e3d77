#pragma once

namespace eng {

// Fast turns by the shortest way to the end orientation; FastBeyond360 turns
// through the Euler angles as given, so (0, 0, 360) from zero is one full turn.
enum class RotateMode { Fast, FastBeyond360 };

}  // namespace eng
