#pragma once

#include <memory>
#include <vector>

namespace eng {

enum class HapticPattern {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact
};

const char* HapticPatternName(HapticPattern pattern);

// Vibration patterns. Phones play them; the desktop has no vibration motor and
// only keeps a record of what was played, which tests read.
class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Play(HapticPattern pattern);
  const std::vector<HapticPattern>& played() const { return played_; }
  void ClearRecord() { played_.clear(); }

  static Haptics& Get();
  static void Install(std::unique_ptr<Haptics> haptics);

 private:
  std::vector<HapticPattern> played_;
};

}  // namespace eng
