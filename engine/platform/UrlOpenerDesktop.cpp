/*
 * Checks a web address and hands it to a separate opener process, or to a new tab when built for a
 * browser. Open gives up at the first test that fails: the address, then the launch switch, then
 * the start itself. The ids of started processes are kept in a list that ReapFinished thins out
 * before each new start and on destruction.
 */
#include "engine/platform/UrlOpenerDesktop.h"

#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

extern char** environ;

namespace eng {

namespace {
#ifndef __EMSCRIPTEN__
constexpr const char* kOpener = "xdg-open";
#endif

// Length of a leading "http://" or "https://" (any case), else 0.
size_t WebSchemeLength(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (url.size() < scheme.size()) continue;
    const bool same = std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
      return a == std::tolower(static_cast<unsigned char>(b));
    });
    if (same) return scheme.size();
  }
  return 0;
}
}  // namespace

UrlOpenerDesktop::UrlOpenerDesktop(bool launch) : launch_(launch) {}

UrlOpenerDesktop::~UrlOpenerDesktop() {
  ReapFinished();
}

bool UrlOpenerDesktop::IsOpenable(std::string_view url) {
  const size_t scheme = WebSchemeLength(url);
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
  // refused as control characters.
  const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == 0x7f;
  });
  return scheme > 0 && url.size() > scheme && clean;
}

void UrlOpenerDesktop::Open(const std::string& url) {
  if (!IsOpenable(url)) {
    spdlog::warn("not opening \"{}\": only http and https addresses are opened", url);
    return;
  }
  if (!launch_) {
    spdlog::info("opening {} (not launched in this run)", url);
    return;
  }
#ifdef __EMSCRIPTEN__
  // A page opens the address in a new tab, cut off from the game's page.
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  spdlog::info("opening {}", url);
#else
  ReapFinished();
  std::string program = kOpener;
  // The argument list takes writable pointers, hence the copies.
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, kOpener, nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself, so rc is read rather than errno.
  if (rc != 0) {
    spdlog::warn("cannot open {}: {} failed to start: {}", url, kOpener, std::strerror(rc));
    return;
  }
  spdlog::info("opening {}", url);
  children_.push_back(pid);
#endif
}

// The opener hands the address on and exits; collect it so no zombie lingers.
void UrlOpenerDesktop::ReapFinished() {
  // With WNOHANG, 0 means still running and keeps the entry. A collected pid or an error of -1
  // drops it, so no id is asked about twice after that.
  std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace eng
