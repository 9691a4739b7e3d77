#pragma once

#include <functional>

namespace eng {

// The social SDK: initialised once, then told that the app was activated.
class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  // `onInitComplete` runs on the main thread, whether initialisation succeeded or not.
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
};

}  // namespace eng
