#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace eng {

// One sequence of draws (SplitMix64): the same numbers on every platform and
// compiler for the same seed, unlike the standard library's distributions.
class RandomStream {
 public:
  explicit RandomStream(uint64_t seed = 0) : state_(seed) {}

  uint64_t Next();
  // Uniform in [0, 1).
  float Value();
  // Uniform in [lo, hi]; both ends can be drawn, as a designer's range expects.
  float Range(float lo, float hi);
  // Uniform in [lo, hiExclusive); lo when the range is empty.
  int Range(int lo, int hiExclusive);
  // A stream of its own for one user of this one, keyed by a stable name (an
  // object's path): drawing from it never moves this stream or a sibling.
  RandomStream Fork(std::string_view key) const;

 private:
  uint64_t state_;
  uint64_t origin_ = state_;
};

// The scene's source of randomness, seeded once per run (from --seed). Each
// consumer draws from its own named stream, so adding a consumer, or an object
// that draws, never shifts the numbers another one sees. A run made of parts (the
// game's stage attempts) restarts the streams at each part from the seed and the
// part's own numbers, so a part draws the same wherever in a run it comes, and
// what one part drew never reaches the next. The streams:
//   "obstacle set-up"  obstacles' idle animations, forked per object
//   "effects"          seeds of shakes and other effects built without one
//   "gem burst"        how the reward gems scatter before they fly
//   "promotion draw"   which cross-promotion video is shown
//   "built-in player"  the built-in player's choices
// A new consumer takes a new name rather than sharing one.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : seed_(seed) {}
  Random(const Random&) = delete;
  Random& operator=(const Random&) = delete;

  // Restarts every stream from the new seed, the ones already handed out too.
  void Seed(uint64_t seed);
  uint64_t seed() const { return seed_; }
  // Restarts every stream, the ones already handed out too, from the seed and the
  // numbers that name a part of the run; Seed starts the run over without a part.
  void SeedPart(std::initializer_list<uint64_t> part);

  // The named stream; the same object for the same name for the scene's life.
  RandomStream& Stream(std::string_view name);

 private:
  void Restart();

  uint64_t seed_;
  uint64_t partSeed_ = seed_;  // the seed and the part the streams start from
  std::unordered_map<std::string, std::unique_ptr<RandomStream>> streams_;
};

}  // namespace eng
