/*
 * Derives a country code from the process environment, cutting the chosen locale name down to its
 * region part.
 */
#include "engine/platform/LocaleServiceDesktop.h"

#include <cctype>
#include <cstdlib>

namespace eng {

std::string LocaleServiceDesktop::RegionCode() const {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    // The first variable that is not empty decides, even without a region: LC_ALL=C gives an empty
    // code although LANG is en_US.
    if (value && *value) return RegionOf(value);
  }
  return {};
}

std::string LocaleServiceDesktop::RegionOf(std::string_view localeName) {
  const size_t end = localeName.find_first_of(".@");
  // Without a suffix `end` is npos, and substr then keeps the whole name.
  const std::string_view base = localeName.substr(0, end);
  const size_t sep = base.find_first_of("_-");
  if (sep == std::string_view::npos) return {};
  const std::string_view region = base.substr(sep + 1);
  if (region.size() != 2) return {};
  std::string code;
  for (char c : region) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return {};
    code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return code;
}

}  // namespace eng
