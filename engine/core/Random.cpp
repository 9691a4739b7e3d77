/*
 * Draws repeatable random numbers from named streams. A stream steps a counter and mixes it into
 * each output; Random starts each stream from the part seed mixed with a hash of its name, and
 * reseeding rewrites the streams in place, so references already handed out stay valid.
 */
#include "engine/core/Random.h"

namespace eng {

namespace {

uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// FNV-1a: a fixed hash, so a name gives the same stream in every build.
uint64_t HashName(std::string_view name) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  return h;
}

uint64_t Combine(uint64_t seed, std::string_view name) {
  return Mix(seed ^ Mix(HashName(name)));
}

}  // namespace

uint64_t RandomStream::Next() {
  return Mix(state_ += 0x9E3779B97F4A7C15ull);
}

float RandomStream::Value() {
  return static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24);
}

float RandomStream::Range(float lo, float hi) {
  // Dividing by 2^24 - 1 lets the largest 24-bit draw give exactly 1, where Value stops just short
  // of it.
  const float unit = static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
  return lo + (hi - lo) * unit;
}

int RandomStream::Range(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  // Widened first, since a span such as -2147483648 to 2147483647 overflows int.
  const uint64_t span =
      static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - static_cast<int64_t>(lo));
  return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(Next() % span));
}

RandomStream RandomStream::Fork(std::string_view key) const {
  // Keyed from origin_, not state_, so the fork is the same however many draws came before.
  return RandomStream(Combine(origin_, key));
}

void Random::Seed(uint64_t seed) {
  seed_ = partSeed_ = seed;
  Restart();
}

void Random::SeedPart(std::initializer_list<uint64_t> part) {
  partSeed_ = seed_;
  // Each number is mixed into the result so far, so {1, 2} and {2, 1} give different seeds.
  for (const uint64_t n : part) partSeed_ = Mix(partSeed_ ^ Mix(n + 0x9E3779B97F4A7C15ull));
  Restart();
}

void Random::Restart() {
  for (auto& [name, stream] : streams_) *stream = RandomStream(Combine(partSeed_, name));
}

RandomStream& Random::Stream(std::string_view name) {
  auto it = streams_.find(std::string(name));
  if (it == streams_.end())
    it = streams_
             .emplace(std::string(name), std::make_unique<RandomStream>(Combine(partSeed_, name)))
             .first;
  return *it->second;
}

}  // namespace eng
