/*
 * Counts init and activation calls, and holds the init callback until the test finishes the init.
 */
#pragma once

#include <functional>

#include "engine/platform/SocialSdk.h"

namespace testing_support {

// The social SDK's side is played by the test through FinishInit.
class FakeSocialSdk : public eng::SocialSdk {
 public:
  bool initialized = false;
  int initCalls = 0;
  int activateCalls = 0;

  bool IsInitialized() const override { return initialized; }
  void Init(std::function<void()> onInitComplete) override {
    ++initCalls;
    pending_ = std::move(onInitComplete);
  }
  void ActivateApp() override { ++activateCalls; }

  void FinishInit(bool success) {
    // Set before the callback runs, so the callback already sees the result through IsInitialized;
    // it is called on failure too.
    initialized = success;
    if (auto callback = std::move(pending_)) callback();
  }

 private:
  std::function<void()> pending_;
};

}  // namespace testing_support
