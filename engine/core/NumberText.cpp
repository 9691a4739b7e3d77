#include "engine/core/NumberText.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace eng {

namespace {

// The shortest round-trip digits of a finite, positive value and the decimal exponent
// of the first of them: 123.25 gives "12325" and 2.
struct Digits {
  std::string digits;
  int exponent = 0;
};

Digits ShortestDigits(float value) {
  // fmt writes the shortest round trip, plain or with an exponent by its own rule; only
  // the digits and where the point falls are taken from it.
  const std::string text = fmt::format("{}", value);
  Digits d;
  int pointAt = -1;
  size_t i = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.')
      pointAt = static_cast<int>(d.digits.size());
    else
      d.digits += text[i];
  }
  if (pointAt < 0) pointAt = static_cast<int>(d.digits.size());
  const int written = i < text.size() ? std::atoi(text.c_str() + i + 1) : 0;
  const size_t lead = d.digits.find_first_not_of('0');
  d.exponent = pointAt - 1 - static_cast<int>(lead) + written;
  d.digits.erase(0, lead);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

// Plain text of a whole number is its exact value ("123456792", not "123456790"): the
// shortest digits only decide where the text may stop after the point.
std::string Plain(float value, const Digits& d) {
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent < 0) return "0." + std::string(-d.exponent - 1, '0') + d.digits;
  if (d.exponent >= n - 1) return fmt::format("{:.0f}", value);
  return d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
}

std::string WithExponent(const Digits& d) {
  std::string out = d.digits.substr(0, 1);
  if (d.digits.size() > 1) out += "." + d.digits.substr(1);
  return out + fmt::format("e{}{:02}", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
}

}  // namespace

std::string ShortestText(float value) {
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return sign + "nan";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  const Digits d = ShortestDigits(std::fabs(value));
  const std::string plain = Plain(std::fabs(value), d), exponent = WithExponent(d);
  return sign + (exponent.size() < plain.size() ? exponent : plain);
}

bool ParseFloat(std::string_view text, float& value) {
  std::string_view body = text;
  if (!body.empty() && body.front() == '-') body.remove_prefix(1);
  if (body.empty() || body.front() == '+' || std::isspace(static_cast<unsigned char>(body[0])))
    return false;
  if (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) return false;
  // strtof reads the same decimal numbers, rounded the same way, but wants a terminated text.
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const float parsed = std::strtof(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || (errno == ERANGE && std::isinf(parsed))) return false;
  value = parsed;
  return true;
}

}  // namespace eng
