#pragma once

#include <string>

namespace eng {

// Hands an address to the system (the store app, the browser).
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void Open(const std::string& url) = 0;
};

}  // namespace eng
