#pragma once

#include <cstddef>

namespace eng {

constexpr size_t kCacheLine = 64;

// Asks for the cache lines of the `bytes` bytes from `at` ahead of their use, so that a
// pass over things that lie apart in memory (bodies, tweens, kept states) overlaps its
// waits instead of meeting them one after another. Only a hint: it never faults and
// changes nothing.
inline void ReadAhead(const void* at, size_t bytes = 1) {
  const auto* p = static_cast<const char*>(at);
  for (size_t line = 0; line < bytes; line += kCacheLine) __builtin_prefetch(p + line);
}

// The same for lines about to be written.
inline void WriteAhead(void* at, size_t bytes = 1) {
  auto* p = static_cast<char*>(at);
  for (size_t line = 0; line < bytes; line += kCacheLine) __builtin_prefetch(p + line, 1);
}

}  // namespace eng
