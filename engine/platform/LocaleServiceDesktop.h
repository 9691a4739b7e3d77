#pragma once

#include <string_view>

#include "engine/platform/LocaleService.h"

namespace eng {

// Reads the region from the POSIX locale variables (LC_ALL, then LC_MESSAGES, then LANG).
class LocaleServiceDesktop : public LocaleService {
 public:
  std::string RegionCode() const override;

  // The region of a locale name such as "en_US.UTF-8" or "pt_BR@euro"; empty for
  // "C", "POSIX" or anything without a two-letter region.
  static std::string RegionOf(std::string_view localeName);
};

}  // namespace eng
