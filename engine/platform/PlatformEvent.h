#pragma once

#include "engine/core/Signal.h"

namespace eng {

// A notification of a platform service, carrying the service's arguments; the same
// rules as every engine notification (raised on the main thread).
template <class... Args>
using PlatformEvent = Event<Args...>;

}  // namespace eng
