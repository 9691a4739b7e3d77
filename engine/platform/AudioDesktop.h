#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/Audio.h"
#include "engine/platform/EffectMixer.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

struct MixerFunctions;
struct SdlFunctions;

// Plays through SDL2_mixer: its music stream, and the effects mixed over it by an
// EffectMixer that keeps the sum from clipping. A sound file that is missing or
// unreadable is reported once by path and then stays silent.
class AudioDesktop : public Audio {
 public:
  // Loads the sound library and opens the sound device. Null when either is missing (a
  // machine without sound, a CI runner): `warning` then says why, and the caller keeps
  // the game silent.
  static std::unique_ptr<AudioDesktop> Open(std::string& warning);
  ~AudioDesktop() override;
  AudioDesktop(const AudioDesktop&) = delete;
  AudioDesktop& operator=(const AudioDesktop&) = delete;

  void PlayEffect(std::string_view path, float volume, float pitch) override;
  void PlayMusic(std::string_view path) override;
  void StopMusic() override;
  void SetMusicVolume(float volume) override;
  void SetMuted(bool muted) override;
  bool muted() const override { return muted_; }

  // Loads every listed sound now, so the first play of each costs no file read.
  void Preload(const std::vector<std::string>& paths);
  // Effects still sounding.
  int playingEffects();

 private:
  AudioDesktop(const SdlFunctions& sdl, const MixerFunctions& mix, int sampleRate)
      : sdl_(sdl), mix_(mix), mixer_(sampleRate) {}
  // SDL_mixer's last stage, on the sound thread: the effects go over the music.
  static void MixEffects(void* self, unsigned char* stream, int bytes);

  // One sound as decoded to the device's format, and the pitched copies made from it.
  struct Sound {
    Mix_Chunk* chunk = nullptr;
    std::map<int, std::pair<Mix_Chunk*, std::vector<short>>> pitched;
  };
  Sound* Find(std::string_view path);
  Mix_Chunk* Pitched(Sound& sound, float pitch);

  const SdlFunctions& sdl_;
  const MixerFunctions& mix_;
  std::map<std::string, Sound, std::less<>> sounds_;
  Mix_Music* music_ = nullptr;
  std::string musicPath_;
  float musicVolume_ = 1;
  bool muted_ = false;
  // Guards the mixer between the game's thread and the sound thread.
  std::mutex mixing_;
  EffectMixer mixer_;
};

}  // namespace eng
