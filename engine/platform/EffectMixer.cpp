#include "engine/platform/EffectMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FloatFunctions.h"

namespace eng {

namespace {
constexpr float kFullScale = 32768.0f;
}  // namespace

EffectMixer::EffectMixer(int sampleRate)
    : release_(1.0f - eng::Exp(-1.0f / (kReleaseSeconds * static_cast<float>(sampleRate)))) {
  voices_.reserve(kVoices);
}

void EffectMixer::Play(const int16_t* samples, size_t frames, float volume) {
  if (frames == 0 || volume <= 0) return;
  // Voices are kept in starting order, so the oldest is the first.
  if (voices_.size() >= kVoices) voices_.erase(voices_.begin());
  voices_.push_back({samples, frames, 0, volume});
}

void EffectMixer::Mix(int16_t* stereo, size_t frames) {
  const size_t n = frames * 2;
  sum_.resize(n);
  for (size_t i = 0; i < n; ++i) sum_[i] = static_cast<float>(stereo[i]) / kFullScale;
  for (Voice& v : voices_) {
    const size_t count = std::min(frames, v.frames - v.at);
    const int16_t* from = v.samples + v.at * 2;
    const float scale = v.volume / kFullScale;
    for (size_t i = 0; i < count * 2; ++i) sum_[i] += static_cast<float>(from[i]) * scale;
    v.at += count;
  }
  std::erase_if(voices_, [](const Voice& v) { return v.at >= v.frames; });
  // The gain drops at once to what keeps this frame under the ceiling and recovers
  // smoothly, so no sample ever reaches full scale.
  for (size_t f = 0; f < frames; ++f) {
    const float peak = std::max(std::abs(sum_[2 * f]), std::abs(sum_[2 * f + 1]));
    if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
    for (size_t c = 0; c < 2; ++c)
      stereo[2 * f + c] = static_cast<int16_t>(std::lround(sum_[2 * f + c] * gain_ * kFullScale));
    gain_ += (1.0f - gain_) * release_;
  }
}

}  // namespace eng
