/*
 * Queues initialisation callbacks and runs them at the next Poll, which is also when the SDK
 * starts to count as initialised.
 */
#include "engine/platform/SocialSdkDesktop.h"

#include <spdlog/spdlog.h>

namespace eng {

void SocialSdkDesktop::Init(std::function<void()> onInitComplete) {
  spdlog::info("social (desktop): initialise");
  pending_.push_back(std::move(onInitComplete));
}

void SocialSdkDesktop::ActivateApp() {
  spdlog::info("social (desktop): app activated");
}

void SocialSdkDesktop::Poll() {
  if (pending_.empty()) return;
  initialized_ = true;
  // Taken out first, so a callback may call Init again; that entry waits for the next Poll.
  auto callbacks = std::move(pending_);
  pending_.clear();
  for (auto& callback : callbacks)
    if (callback) callback();
}

}  // namespace eng
