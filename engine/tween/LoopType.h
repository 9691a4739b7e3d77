#pragma once

namespace eng {

// How a looping tween starts its next pass: from the beginning again, or by
// playing the previous pass backwards (there and back).
enum class LoopType { Restart, Yoyo };

}  // namespace eng
