#pragma once

#include <string>

#include "engine/platform/UrlOpener.h"

namespace eng {

// Opens web addresses in a new browser tab, detached from the game's page. Only the
// addresses UrlOpenerDesktop::IsOpenable accepts are opened; when `launch` is false
// the address is only logged.
class UrlOpenerWeb : public UrlOpener {
 public:
  explicit UrlOpenerWeb(bool launch) : launch_(launch) {}
  void Open(const std::string& url) override;

 private:
  bool launch_;
};

}  // namespace eng
