#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Audio.h"

// Records what the game asks the sound layer to do, with the switch as it was then.
class FakeAudio : public eng::Audio {
 public:
  struct Effect {
    std::string path;
    float volume;
    float pitch;
    bool muted;
  };
  void PlayEffect(std::string_view path, float volume, float pitch) override {
    effects.push_back({std::string(path), volume, pitch, muted_});
  }
  void PlayMusic(std::string_view path) override { music = std::string(path); }
  void StopMusic() override { music.clear(); }
  void SetMusicVolume(float volume) override { musicVolume = volume; }
  void SetMuted(bool muted) override { muted_ = muted; }
  bool muted() const override { return muted_; }

  // The effects heard: those played while the switch was on.
  std::vector<std::string> Heard() const {
    std::vector<std::string> out;
    for (const auto& e : effects)
      if (!e.muted) out.push_back(e.path);
    return out;
  }

  std::vector<Effect> effects;
  std::string music;
  float musicVolume = 1;

 private:
  bool muted_ = false;
};
