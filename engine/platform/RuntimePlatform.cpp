#include "engine/platform/RuntimePlatform.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace eng {

RuntimePlatform CompiledPlatform() {
#if defined(__ANDROID__)
  return RuntimePlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
  return RuntimePlatform::IPhone;
#else
  return RuntimePlatform::Other;
#endif
}

std::string_view RuntimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Android:
      return "android";
    case RuntimePlatform::IPhone:
      return "ios";
    case RuntimePlatform::Other:
      break;
  }
  return "unknown";
}

bool IsPhone(RuntimePlatform platform) {
  return platform != RuntimePlatform::Other;
}

}  // namespace eng
