/*
 * Plays music through SDL_mixer's own stream and adds the effects to it in a post-mix callback.
 * Open loads the libraries, opens the device and registers the callback. PlayEffect finds or loads
 * a sound, picks its pitched copy and hands the samples to the EffectMixer, which MixEffects runs
 * on the sound thread. Both threads use that mixer, so mixing_ must be held around it.
 */
#include "engine/platform/AudioDesktop.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/platform/SdlLibraries.h"

namespace eng {

namespace {
constexpr int kRate = 44100;
constexpr int kBufferFrames = 512;
constexpr const char* kExtension = ".wav";

// Maps 0 to 1 onto SDL_mixer's integer scale, whose maximum is 128: 0.3 gives 38.4, rounded to 38.
int MixVolume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<AudioDesktop> AudioDesktop::Open(std::string& warning) {
  std::string why;
  const SdlFunctions* sdl = SdlLibraries::LoadSdl(why);
  const MixerFunctions* mix = sdl ? SdlLibraries::LoadMixer(why) : nullptr;
  if (!mix) {
    warning = "the sound library cannot be loaded (" + why + ")";
    return nullptr;
  }
  if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    warning = std::string("no sound device (") + sdl->SDL_GetError() + ")";
    return nullptr;
  }
  // The mix is always 16-bit stereo, whatever the device takes (SDL converts): the
  // effect mixer and the pitched copies work on that layout.
  if (mix->Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    warning = std::string("the sound device cannot be opened (") + sdl->SDL_GetError() + ")";
    sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // The device may settle on another rate than the one asked for, so the real one is read back for
  // the EffectMixer's release speed.
  int rate = kRate, channels = 0;
  Uint16 format = 0;
  mix->Mix_QuerySpec(&rate, &format, &channels);
  std::unique_ptr<AudioDesktop> audio(new AudioDesktop(*sdl, *mix, rate));
  mix->Mix_SetPostMix(&AudioDesktop::MixEffects, audio.get());
  return audio;
}

AudioDesktop::~AudioDesktop() {
  // The callback goes first: once it is removed, the sound thread no longer reads voices that
  // point into the chunks freed below.
  mix_.Mix_SetPostMix(nullptr, nullptr);
  mix_.Mix_HaltMusic();
  if (music_) mix_.Mix_FreeMusic(music_);
  for (auto& [path, sound] : sounds_) {
    for (auto& [key, copy] : sound.pitched) mix_.Mix_FreeChunk(copy.first);
    if (sound.chunk) mix_.Mix_FreeChunk(sound.chunk);
  }
  mix_.Mix_CloseAudio();
  sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A failed load is cached too, with a null chunk, so a bad path costs one search and one warning.
// Entries stay until the destructor and map nodes do not move, so returned pointers and samples in
// use stay valid.
AudioDesktop::Sound* AudioDesktop::Find(std::string_view path) {
  auto it = sounds_.find(path);
  if (it == sounds_.end()) {
    Sound sound;
    std::string error;
    if (auto file = Resources::Resolve(path, kExtension, &error)) {
      sound.chunk = mix_.Mix_LoadWAV(file->string().c_str());
      if (!sound.chunk) error = file->string() + ": " + sdl_.SDL_GetError();
    }
    if (!sound.chunk) spdlog::warn("audio: {} stays silent: {}", path, error);
    it = sounds_.emplace(std::string(path), std::move(sound)).first;
  }
  return it->second.chunk ? &it->second : nullptr;
}

// Pitch is rounded to hundredths as the cache key, so 1.004 becomes 100 and plays the original.
// For pitch 1.5, 300 source frames become 200, and output frame 1 lies at 1.5: half of source
// frame 1, half of frame 2.
Mix_Chunk* AudioDesktop::Pitched(Sound& sound, float pitch) {
  const int key = static_cast<int>(std::lround(pitch * 100));
  if (key == 100 || key <= 0) return sound.chunk;
  auto it = sound.pitched.find(key);
  if (it != sound.pitched.end()) return it->second.first;
  // Linear interpolation is plenty for short effects a few semitones apart.
  const auto* src = reinterpret_cast<const short*>(sound.chunk->abuf);
  const size_t frames = sound.chunk->alen / (2 * sizeof(short));
  const double step = key / 100.0;
  const size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / step);
  std::vector<short> out(outFrames * 2);
  for (size_t i = 0; i < outFrames; ++i) {
    const double at = static_cast<double>(i) * step;
    const size_t a = std::min(static_cast<size_t>(at), frames - 1);
    const size_t b = std::min(a + 1, frames - 1);
    const double f = at - static_cast<double>(a);
    for (size_t c = 0; c < 2; ++c)
      out[2 * i + c] = static_cast<short>(src[2 * a + c] * (1 - f) + src[2 * b + c] * f);
  }
  Mix_Chunk* chunk = mix_.Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(out.data()),
                                            static_cast<Uint32>(out.size() * sizeof(short)));
  if (!chunk) return sound.chunk;
  // The chunk points at the vector's samples without copying them; moving the vector keeps the
  // same buffer, so the pointer holds as long as the entry does.
  sound.pitched.emplace(key, std::make_pair(chunk, std::move(out)));
  return chunk;
}

void AudioDesktop::MixEffects(void* self, unsigned char* stream, int bytes) {
  auto* audio = static_cast<AudioDesktop*>(self);
  const std::lock_guard lock(audio->mixing_);
  audio->mixer_.Mix(reinterpret_cast<int16_t*>(stream),
                    static_cast<size_t>(bytes) / (2 * sizeof(int16_t)));
}

int AudioDesktop::playingEffects() {
  const std::lock_guard lock(mixing_);
  return mixer_.playing();
}

void AudioDesktop::PlayEffect(std::string_view path, float volume, float pitch) {
  if (muted_ || volume <= 0 || !std::isfinite(pitch)) return;
  Sound* sound = Find(path);
  if (!sound) return;
  const Mix_Chunk* chunk = Pitched(*sound, pitch);
  // Loading and resampling are done by now, so the sound thread waits only for a short hand-over.
  const std::lock_guard lock(mixing_);
  mixer_.Play(reinterpret_cast<const int16_t*>(chunk->abuf), chunk->alen / (2 * sizeof(int16_t)),
              std::clamp(volume, 0.0f, 1.0f));
}

void AudioDesktop::PlayMusic(std::string_view path) {
  // Testing music_ as well lets a track that failed to load be tried again.
  if (path == musicPath_ && music_) return;
  StopMusic();
  std::string error;
  if (auto file = Resources::Resolve(path, kExtension, &error)) {
    music_ = mix_.Mix_LoadMUS(file->string().c_str());
    if (!music_) error = file->string() + ": " + sdl_.SDL_GetError();
  }
  musicPath_ = path;
  if (!music_) {
    spdlog::warn("audio: music {} stays silent: {}", path, error);
    return;
  }
  mix_.Mix_VolumeMusic(muted_ ? 0 : MixVolume(musicVolume_));
  mix_.Mix_PlayMusic(music_, -1);
}

void AudioDesktop::StopMusic() {
  mix_.Mix_HaltMusic();
  if (music_) mix_.Mix_FreeMusic(music_);
  music_ = nullptr;
  musicPath_.clear();
}

void AudioDesktop::SetMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (!muted_) mix_.Mix_VolumeMusic(MixVolume(musicVolume_));
}

void AudioDesktop::SetMuted(bool muted) {
  muted_ = muted;
  // Playing effects are dropped for good, while the music runs on at volume zero and comes back
  // further along.
  if (muted) {
    const std::lock_guard lock(mixing_);
    mixer_.StopAll();
  }
  mix_.Mix_VolumeMusic(muted ? 0 : MixVolume(musicVolume_));
}

void AudioDesktop::Preload(const std::vector<std::string>& paths) {
  for (const auto& p : paths) Find(p);
}

}  // namespace eng
