#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

// Mixes the game's effects in floating point into a buffer that already holds the
// music, then limits the sum: a dense moment (a crowd of swallows over the music)
// turns down for a moment and comes back, instead of clipping into crackle.
// Samples are interleaved 16-bit stereo.
class EffectMixer {
 public:
  static constexpr int kVoices = 24;
  // About 1 dB below full scale.
  static constexpr float kCeiling = 0.89f;
  // How long the level takes to come most of the way back after a loud moment.
  static constexpr float kReleaseSeconds = 0.08f;

  explicit EffectMixer(int sampleRate);

  // Starts a sound; the caller keeps its samples alive while it plays. With every
  // voice busy the oldest gives way: the newest moment matters most.
  void Play(const int16_t* samples, size_t frames, float volume);
  void StopAll() { voices_.clear(); }
  int playing() const { return static_cast<int>(voices_.size()); }

  // Adds the voices' next `frames` into `stereo` and limits the result.
  void Mix(int16_t* stereo, size_t frames);

 private:
  struct Voice {
    const int16_t* samples;
    size_t frames;
    size_t at;
    float volume;
  };

  std::vector<Voice> voices_;
  std::vector<float> sum_;
  float gain_ = 1;
  float release_;
};

}  // namespace eng
