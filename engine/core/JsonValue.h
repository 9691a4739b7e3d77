#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace eng {

using Json = nlohmann::ordered_json;

// Checked reads of JSON numbers for every loader: the library's own conversions wrap
// out-of-range integers and turn large doubles into infinities without a word, so a file
// value the game cannot hold must be refused here instead.

// A short quote of a value for error messages.
template <class J>
std::string DescribeJson(const J& j) {
  std::string s = j.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// An integer, or a number with no fractional part (3.0).
template <class J>
bool IsWholeNumber(const J& j) {
  if (j.is_number_integer()) return true;
  if (!j.is_number_float()) return false;
  const double d = j.template get<double>();
  return std::isfinite(d) && d == std::trunc(d);
}

// The value of a whole number when it fits 32 bits; nullopt when it does not (or is not one).
template <class J>
std::optional<std::int32_t> JsonInt32(const J& j) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (j.is_number_unsigned()) {
    const auto u = j.template get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(kMax)) return std::nullopt;
    return static_cast<std::int32_t>(u);
  }
  if (j.is_number_integer()) {
    const auto i = j.template get<std::int64_t>();
    if (i < kMin || i > kMax) return std::nullopt;
    return static_cast<std::int32_t>(i);
  }
  if (!IsWholeNumber(j)) return std::nullopt;
  const double d = j.template get<double>();
  if (d < kMin || d > kMax) return std::nullopt;
  return static_cast<std::int32_t>(d);
}

// A number as a float; nullopt when it is not a number or lies beyond the float range.
template <class J>
std::optional<float> JsonFloat(const J& j) {
  if (!j.is_number()) return std::nullopt;
  const double d = j.template get<double>();
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

// A whole text parsed, or nullopt with the reason in `why`: bad syntax with its place, or a
// number too large for a double (which the library reports apart from syntax errors).
template <class J = Json>
std::optional<J> ParseJson(const std::string& text, std::string& why) {
  try {
    return J::parse(text);
  } catch (const typename J::exception& e) {
    why = std::string("invalid JSON: ") + e.what();
    return std::nullopt;
  }
}

// The message texts that go with the checks above, so every loader words them alike.
inline constexpr const char* kExpectedInt32 =
    "a whole number from -2147483648 to 2147483647 (out of range)";
inline constexpr const char* kExpectedFloat = "a number within the float range (out of range)";

}  // namespace eng
