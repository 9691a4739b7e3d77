/*
 * Builds command-line validators that parse an option's text strictly, test its range and word the
 * failure. Each public function pairs a reader with a range test and hands both to Expect, which
 * wraps them in one validator. The readers return nothing for text they can't use in full, so bad
 * syntax and a bad range give the same message.
 */
#include "app/wiring/CommandLineChecks.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include <fmt/format.h>

namespace cli_checks {

namespace {

std::optional<double> FiniteNumber(const std::string& text) {
  // Without this, strtod would stop at once on the terminator and empty text would pass as 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Trailing text such as "5x" leaves end on the x; "1e999" overflows to infinity and fails the
  // finite test.
  if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> WholeNumber(const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  // "12.5" stops at the point, so last falls short of end; a value too big for long long sets ec.
  const auto [last, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || last != end) return std::nullopt;
  return value;
}

template <class T>
CLI::Validator Expect(std::string expected, std::optional<T> (*read)(const std::string&),
                      std::function<bool(T)> fits) {
  // The lambda copies its captures because it runs during parsing, after this call has returned.
  // An empty string tells CLI11 the input is valid.
  return CLI::Validator(
      [=](std::string& input) {
        const std::optional<T> v = read(input);
        return v && fits(*v) ? std::string() : fmt::format("expected {}, got {}", expected, input);
      },
      expected);
}

}  // namespace

CLI::Validator NumberFrom(double min, double max) {
  // T is spelled out because it can't be deduced from a lambda passed as a std::function.
  return Expect<double>(fmt::format("a number from {} to {}", min, max), FiniteNumber,
                        [=](double v) { return v >= min && v <= max; });
}

CLI::Validator NumberAtLeast(double min) {
  return Expect<double>(fmt::format("a number of at least {}", min), FiniteNumber,
                        [=](double v) { return v >= min; });
}

CLI::Validator NumberAbove(double min) {
  return Expect<double>(fmt::format("a number above {}", min), FiniteNumber,
                        [=](double v) { return v > min; });
}

CLI::Validator WholeNumberFrom(long long min, long long max) {
  return Expect<long long>(fmt::format("a whole number from {} to {}", min, max), WholeNumber,
                           [=](long long v) { return v >= min && v <= max; });
}

CLI::Validator WholeNumberAtLeast(long long min) {
  return Expect<long long>(fmt::format("a whole number of at least {}", min), WholeNumber,
                           [=](long long v) { return v >= min; });
}

}  // namespace cli_checks
