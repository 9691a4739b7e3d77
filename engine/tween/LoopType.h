#pragma once

#include <cstdint>

namespace eng {

// How a looping tween starts its next pass: from the beginning again, or by
// playing the previous pass backwards (there and back).
enum class LoopType : uint8_t { Restart, Yoyo };

}  // namespace eng
