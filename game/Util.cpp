/*
 * Turns colour text into floating-point channels. ToColor sends text starting with '#' to ParseHex
 * and looks other text up in the name table; both routes yield four channels from 0 to 255, which
 * are divided by 255 at the end. Failure travels as nullopt until that last step.
 */
#include "game/Util.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace {

struct NamedColor {
  const char* name;
  uint32_t rgb;
};

constexpr std::array<NamedColor, 23> kNamedColors{{
    {"red", 0xFF0000},       {"cyan", 0x00FFFF},   {"blue", 0x0000FF},    {"darkblue", 0x0000A0},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00},  {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF},   {"white", 0xFFFFFF},  {"silver", 0xC0C0C0},  {"grey", 0x808080},
    {"gray", 0x808080},      {"black", 0x000000},  {"orange", 0xFFA500},  {"brown", 0xA52A2A},
    {"maroon", 0x800000},    {"green", 0x008000},  {"olive", 0x808000},   {"navy", 0x000080},
    {"teal", 0x008080},      {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
}};

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// The channels of "#..." in 8-bit values, or nullopt.
std::optional<std::array<int, 4>> ParseHex(std::string_view hex) {
  const size_t n = hex.size();
  // The lengths stand for RGB, RGBA, RRGGBB and RRGGBBAA; five or seven digits cannot be split
  // into channels.
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  // Alpha starts at 255 and is overwritten only when the text has a fourth channel.
  std::array<int, 4> out{0, 0, 0, 255};
  const bool shortForm = n <= 4;
  const size_t channels = shortForm ? n : n / 2;
  for (size_t i = 0; i < channels; ++i) {
    if (shortForm) {
      auto d = HexDigit(hex[i]);
      if (!d) return std::nullopt;
      // Multiplying by 17 doubles the digit: 8 becomes 136, which is 0x88, and F becomes 255.
      out[i] = *d * 17;
    } else {
      auto hi = HexDigit(hex[2 * i]);
      auto lo = HexDigit(hex[2 * i + 1]);
      if (!hi || !lo) return std::nullopt;
      // The first digit of a pair is the high one: "1E" gives 1 * 16 + 14 = 30.
      out[i] = *hi * 16 + *lo;
    }
  }
  return out;
}

}  // namespace

eng::Color Util::ToColor(std::string_view htmlColor) {
  eng::Color result{0, 0, 0, 0};
  std::optional<std::array<int, 4>> channels;
  if (!htmlColor.empty() && htmlColor[0] == '#') {
    channels = ParseHex(htmlColor.substr(1));
  } else {
    std::string lower(htmlColor);
    // The cast matters because tolower is undefined for negative char values other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& named : kNamedColors) {
      if (lower == named.name) {
        // Red sits in the top byte: "Teal" matches 0x008080 and gives 0, 128, 128 with alpha 255.
        channels = std::array<int, 4>{static_cast<int>((named.rgb >> 16) & 0xFF),
                                      static_cast<int>((named.rgb >> 8) & 0xFF),
                                      static_cast<int>(named.rgb & 0xFF), 255};
        break;
      }
    }
  }
  if (!channels) return result;
  result = eng::Color((*channels)[0] / 255.0f, (*channels)[1] / 255.0f, (*channels)[2] / 255.0f,
                      (*channels)[3] / 255.0f);
  return result;
}
