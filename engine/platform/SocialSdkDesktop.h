#pragma once

#include <functional>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/platform/SocialSdk.h"

namespace eng {

// A stand-in for the social SDK: initialisation succeeds at the next poll, and each
// call is logged.
class SocialSdkDesktop : public SocialSdk, public PolledService {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;
  void Poll() override;

 private:
  bool initialized_ = false;
  std::vector<std::function<void()>> pending_;
};

}  // namespace eng
