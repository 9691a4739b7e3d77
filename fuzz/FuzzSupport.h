#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Quiet logs and the source tree's assets, once per process: templates in an input may
// name any shipped prefab or material.
void Prepare();

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
