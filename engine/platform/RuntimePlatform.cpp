/*
 * Picks the platform from compile-time macros, lets an installed RuntimePlatform override it, and
 * gives it a name.
 */
#include "engine/platform/RuntimePlatform.h"

#include "engine/platform/Platform.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace eng {

RuntimePlatform::Kind RuntimePlatform::Compiled() {
#if defined(__ANDROID__)
  return Kind::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
  // TARGET_OS_IPHONE is defined as 0 on macOS, so a Mac build falls through to Other.
  return Kind::IPhone;
#else
  return Kind::Other;
#endif
}

RuntimePlatform RuntimePlatform::Current() {
  // Returned by value, so a result already handed out keeps its kind when another platform is
  // installed.
  if (auto installed = Platform::Find<RuntimePlatform>()) return *installed;
  return RuntimePlatform();
}

std::string_view RuntimePlatform::Name() const {
  switch (kind_) {
    case Kind::Android:
      return "android";
    case Kind::IPhone:
      return "ios";
    case Kind::Other:
      break;
  }
  return "unknown";
}

}  // namespace eng
