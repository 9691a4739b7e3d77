#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "engine/platform/Platform.h"
#include "engine/platform/UrlOpener.h"

namespace eng {

// Opens web addresses with the desktop's opener (xdg-open), started directly without
// a shell so nothing in the address is ever interpreted. When `launch` is false
// (headless runs, tests) the address is only logged. Polled each frame to collect the
// openers that have exited, so none lingers as a zombie until the next open.
class UrlOpenerDesktop : public UrlOpener, public PolledService {
 public:
  explicit UrlOpenerDesktop(bool launch);
  ~UrlOpenerDesktop() override;
  UrlOpenerDesktop(const UrlOpenerDesktop&) = delete;
  UrlOpenerDesktop& operator=(const UrlOpenerDesktop&) = delete;

  void Open(const std::string& url) override;
  void Poll() override { ReapFinished(); }

  // Only http and https addresses without spaces or control characters are handed on:
  // anything else could make the opener run a local file or read an option.
  static bool IsOpenable(std::string_view url);

 private:
  void ReapFinished();

  bool launch_;
  std::vector<pid_t> children_;
};

}  // namespace eng
