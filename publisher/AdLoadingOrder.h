#pragma once

#include <cstdint>

namespace Larkspur {

// The order in which the three ad formats are prepared once the SDK is ready. Each
// value packs three 2-bit format codes, first step in the lowest bits:
// 0 = banner, 1 = interstitial, 2 = rewarded.
enum class AdLoadingOrder : uint8_t {
  Inter_Reward_Banner = 9,
  Inter_Banner_Reward = 33,
  Reward_Inter_Banner = 6,
  Reward_Banner_Inter = 18,
  Banner_Inter_Reward = 36,
  Banner_Reward_Inter = 24,
};

// The format code of step 0, 1 or 2 of an order.
constexpr int AdLoadingStep(AdLoadingOrder order, int step) {
  return (static_cast<int>(order) >> (2 * step)) & 3;
}

}  // namespace Larkspur
