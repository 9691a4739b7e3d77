/*
 * Feeds real decoded sounds and small made-up ones to EffectMixer and checks the samples it
 * writes, without listening to a device. SDL_mixer serves here just to decode: SetUp opens it in
 * 16-bit stereo, Load copies the samples out, and TearDown gives the chunks back. The tests then
 * call Play and Mix by hand, block after block, which makes the result exact and repeatable.
 * Lengths passed to the mixer count frames, while the vectors hold two samples for each frame.
 */
#include "engine/platform/EffectMixer.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr size_t kBlock = 512;

// Shipped sounds decoded the way the game's device gets them: 16-bit stereo.
class EffectMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // Mix_LoadWAV converts to the format of the open device, so this has to come before Load. The
    // 0 at the end forbids SDL to settle for another format.
    ASSERT_EQ(Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 512, nullptr, 0), 0) << Mix_GetError();
  }
  void TearDown() override {
    // Chunks are freed while the mixer is still open, then the two layers close in the reverse
    // order of SetUp.
    for (Mix_Chunk* c : chunks_) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::vector<int16_t> Load(const std::string& name) {
    Mix_Chunk* c = Mix_LoadWAV((std::string(HOLE_SOURCE_ASSETS) + "/Audio/" + name).c_str());
    EXPECT_NE(c, nullptr) << Mix_GetError();
    if (!c) return {};
    chunks_.push_back(c);
    const auto* s = reinterpret_cast<const int16_t*>(c->abuf);
    // alen counts bytes, so it is divided by the two bytes of a sample. The result is a copy, or
    // empty when the file could not be loaded.
    return std::vector<int16_t>(s, s + c->alen / sizeof(int16_t));
  }
  static size_t Frames(const std::vector<int16_t>& s) { return s.size() / 2; }

 private:
  std::vector<Mix_Chunk*> chunks_;
};

struct Peaks {
  int highest = 0;
  long atFullScale = 0;
};

Peaks Measure(const std::vector<int16_t>& mix) {
  Peaks p;
  for (int16_t s : mix) {
    // Widened to int first, as -32768 has no positive counterpart in 16 bits; `highest` can
    // therefore reach 32768.
    const int a = std::abs(static_cast<int>(s));
    p.highest = std::max(p.highest, a);
    p.atFullScale += a >= 32767;
  }
  return p;
}

TEST_F(EffectMixerTest, ACrowdOfSwallowsOverTheMusicNeverReachesFullScale) {
  const std::vector<int16_t> swallow = Load("Swallow.wav");
  const std::vector<int16_t> music = Load("Music.wav");
  ASSERT_FALSE(swallow.empty());
  ASSERT_GE(Frames(music), kRate * 2u);
  // Two seconds of the music at its playing volume, a swallow every 20 ms at the
  // game's swallow volume: denser than any stage.
  const size_t frames = kRate * 2;
  std::vector<int16_t> mix(music.begin(), music.begin() + static_cast<long>(frames * 2));
  for (int16_t& s : mix) s = static_cast<int16_t>(s * 0.55f);
  // Copied after the music was turned down, so the plain sum and the mixer start from the same
  // samples.
  std::vector<float> unlimited(mix.begin(), mix.end());
  // 44100 / 50 = 882 frames, which is 20 ms.
  const size_t every = kRate / 50;
  for (size_t start = 0; start < frames; start += every)
    for (size_t i = 0; i < std::min(Frames(swallow), frames - start) * 2; ++i)
      unlimited[start * 2 + i] += swallow[i] * 0.8f;
  const long clippedUnlimited = std::count_if(unlimited.begin(), unlimited.end(),
                                              [](float s) { return std::abs(s) >= 32767; });
  // Proves that the input really needs limiting; otherwise the checks on the mixer's peaks would
  // hold for a mixer that merely adds.
  ASSERT_GT(clippedUnlimited, 0) << "the moment should be dense enough to clip a plain sum";

  eng::EffectMixer mixer(kRate);
  for (size_t at = 0; at < frames; at += kBlock) {
    const size_t n = std::min(kBlock, frames - at);
    // Play takes no position, so a swallow due within a block is handed over before that block is
    // mixed: the one for frame 882 goes in ahead of frames 512 to 1023.
    for (size_t f = at; f < at + n; ++f)
      if (f % every == 0) mixer.Play(swallow.data(), Frames(swallow), 0.8f);
    mixer.Mix(mix.data() + at * 2, n);
  }
  const Peaks peaks = Measure(mix);
  EXPECT_EQ(peaks.atFullScale, 0);
  EXPECT_LE(peaks.highest, static_cast<int>(eng::EffectMixer::kCeiling * 32768) + 1);
  // Limited, not silenced: the loud moment stays loud.
  EXPECT_GT(peaks.highest, 20000);
}

TEST_F(EffectMixerTest, ALoneSoundPlaysAsRecordedAtItsVolumeAndThenEnds) {
  const std::vector<int16_t> swallow = Load("Swallow.wav");
  ASSERT_FALSE(swallow.empty());
  eng::EffectMixer mixer(kRate);
  mixer.Play(swallow.data(), Frames(swallow), 0.5f);
  // The extra 1024 samples are 512 frames of silence, room to see that nothing follows the sound.
  std::vector<int16_t> mix(swallow.size() + kBlock * 2, 0);
  for (size_t at = 0; at < Frames(mix); at += kBlock)
    mixer.Mix(mix.data() + at * 2, std::min(kBlock, Frames(mix) - at));
  for (size_t i = 0; i < swallow.size(); ++i)
    ASSERT_NEAR(mix[i], swallow[i] * 0.5f, 1.0f) << "sample " << i;
  EXPECT_EQ(mixer.playing(), 0);
  EXPECT_TRUE(std::all_of(mix.begin() + static_cast<long>(swallow.size()), mix.end(),
                          [](int16_t s) { return s == 0; }));
}

TEST_F(EffectMixerTest, WithEveryVoiceBusyTheOldestGivesWay) {
  // Sounds of one frame each, told apart by their value.
  std::vector<int16_t> sounds;
  // One sound more than there are voices. Left and right carry the same value, so a single channel
  // tells which sounds were summed.
  for (int16_t i = 1; i <= eng::EffectMixer::kVoices + 1; ++i) sounds.insert(sounds.end(), {i, i});
  eng::EffectMixer mixer(kRate);
  // Sound i starts at sample 2 * i because a stereo frame takes two places. The last round finds
  // no free voice.
  for (int i = 0; i <= eng::EffectMixer::kVoices; ++i) mixer.Play(&sounds[2 * i], 1, 1.0f);
  EXPECT_EQ(mixer.playing(), eng::EffectMixer::kVoices);
  std::vector<int16_t> mix(2, 0);
  mixer.Mix(mix.data(), 1);
  // 2 + 3 + ... + 25: the first sound is gone.
  EXPECT_EQ(mix[0], 324);
}

}  // namespace
