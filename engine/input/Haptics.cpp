/*
 * Holds the one haptics object the whole program shares. It starts as the plain recorder, made on
 * first use, and Install swaps in another that later Get calls return.
 */
#include "engine/input/Haptics.h"

#include <spdlog/spdlog.h>

namespace eng {

namespace {
std::unique_ptr<Haptics>& Slot() {
  static std::unique_ptr<Haptics> slot = std::make_unique<Haptics>();
  return slot;
}
}  // namespace

const char* HapticPatternName(HapticPattern pattern) {
  switch (pattern) {
    case HapticPattern::Selection:
      return "selection";
    case HapticPattern::Success:
      return "success";
    case HapticPattern::Warning:
      return "warning";
    case HapticPattern::Failure:
      return "failure";
    case HapticPattern::LightImpact:
      return "light impact";
    case HapticPattern::MediumImpact:
      return "medium impact";
    case HapticPattern::HeavyImpact:
      return "heavy impact";
  }
  // Reached only by a value outside the enum, as every named pattern returns above.
  return "unknown";
}

void Haptics::Play(HapticPattern pattern) {
  played_.push_back(pattern);
  spdlog::trace("haptics: {}", HapticPatternName(pattern));
}

Haptics& Haptics::Get() {
  return *Slot();
}

// Null puts back a fresh recorder, so Get always has an object. The previous one is destroyed
// here, so references from earlier Get calls must not be kept.
void Haptics::Install(std::unique_ptr<Haptics> haptics) {
  Slot() = haptics ? std::move(haptics) : std::make_unique<Haptics>();
}

}  // namespace eng
