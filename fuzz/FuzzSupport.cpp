/*
 * Sets up logging and assets through a static's initialiser, so calling it for each input repeats
 * nothing.
 */
#include "fuzz/FuzzSupport.h"

#include <spdlog/spdlog.h>

#include "engine/core/Resources.h"

namespace fuzz {

void Prepare() {
  static const bool prepared = [] {
    spdlog::set_level(spdlog::level::off);
    eng::Resources::SetRoot(HOLE_SOURCE_ASSETS);
    return true;
  }();
  (void)prepared;
}

}  // namespace fuzz
