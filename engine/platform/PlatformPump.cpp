/*
 * Each input step of the scene polls the installed services.
 */
#include "engine/platform/PlatformPump.h"

#include "engine/platform/Platform.h"

namespace eng {

void PlatformPump::Input() {
  Platform::Poll();
}

}  // namespace eng
