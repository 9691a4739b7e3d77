#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace eng {

// Sound effects and one looping music track, named by resource path ("Audio/Swallow").
// The installed implementation plays them; the default one is silent, which is what a
// headless run and a machine without a sound device get.
class Audio {
 public:
  virtual ~Audio() = default;

  // A one-shot effect. volume 0 to 1; pitch is a playback-rate factor (1 as recorded,
  // 2 an octave up). Ignored while muted: a muted game does not queue sounds for later.
  virtual void PlayEffect(std::string_view path, float volume = 1, float pitch = 1) = 0;
  // Loops the track, replacing the one playing; asking again for the playing track keeps
  // it going from where it is.
  virtual void PlayMusic(std::string_view path) = 0;
  virtual void StopMusic() = 0;
  // 0 to 1, applied at once.
  virtual void SetMusicVolume(float volume) = 0;
  // Silences music and effects at once, including what is playing, or brings them back.
  virtual void SetMuted(bool muted) = 0;
  virtual bool muted() const = 0;

  static Audio& Get();
  // Null puts the silent implementation back.
  static void Install(std::unique_ptr<Audio> audio);
};

// Plays nothing; remembers only the switch so callers can read it back.
class SilentAudio : public Audio {
 public:
  void PlayEffect(std::string_view, float, float) override {}
  void PlayMusic(std::string_view) override {}
  void StopMusic() override {}
  void SetMusicVolume(float) override {}
  void SetMuted(bool muted) override { muted_ = muted; }
  bool muted() const override { return muted_; }

 private:
  bool muted_ = false;
};

}  // namespace eng
