#include "engine/net/HttpSystem.h"

namespace eng {

HttpSystem::HttpSystem(Scene& /*scene*/) {}

void HttpSystem::Input() {
  http_.Poll();
}

}  // namespace eng
