#pragma once

#include <string_view>

namespace eng {

// The platform the program runs on. Desktop builds are `Other`.
enum class RuntimePlatform { Android, IPhone, Other };

// The platform this build was compiled for.
RuntimePlatform CompiledPlatform();

// "android", "ios" or "unknown", as the publisher's reports name them.
std::string_view RuntimePlatformName(RuntimePlatform platform);

bool IsPhone(RuntimePlatform platform);

}  // namespace eng
