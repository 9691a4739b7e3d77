#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace eng {

// One stored preference: a 32-bit integer, a float or a text.
using PrefsValue = std::variant<std::int32_t, float, std::string>;
using PrefsValues = std::map<std::string, PrefsValue, std::less<>>;

// What a save writes: clearAll empties the store first, then each entry is written,
// or deleted when it holds no value.
struct PrefsChanges {
  bool clearAll = false;
  std::map<std::string, std::optional<PrefsValue>, std::less<>> entries;

  bool Empty() const { return !clearAll && entries.empty(); }
};

}  // namespace eng
