#include "engine/platform/UrlOpenerWeb.h"

#include <spdlog/spdlog.h>

#include <emscripten.h>

#include "engine/platform/UrlOpenerDesktop.h"

namespace eng {

void UrlOpenerWeb::Open(const std::string& url) {
  if (!UrlOpenerDesktop::IsOpenable(url)) {
    spdlog::warn("not opening \"{}\": only http and https addresses are opened", url);
    return;
  }
  if (!launch_) {
    spdlog::info("opening {} (not launched in this run)", url);
    return;
  }
  spdlog::info("opening {}", url);
  // The tap reaches the game on the next animation frame, well inside the browser's
  // few seconds of user activation, so the pop-up blocker lets the tab open;
  // "noopener" keeps the store page from reaching back into the game.
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
}

}  // namespace eng
