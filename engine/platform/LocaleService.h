#pragma once

#include <string>

namespace eng {

// The device's locale as the platform reports it.
class LocaleService {
 public:
  virtual ~LocaleService() = default;
  // Two-letter upper-case region (country) code ("US", "KR"); empty when unknown.
  virtual std::string RegionCode() const = 0;
};

}  // namespace eng
