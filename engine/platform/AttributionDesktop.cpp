#include "engine/platform/AttributionDesktop.h"

#include <spdlog/spdlog.h>

namespace eng {

void AttributionDesktop::SetCustomerUserId(const std::string& userId) {
  customerUserId_ = userId;
  // The id is the player's: never in an ordinary log.
  spdlog::debug("attribution (desktop): custom user id {}", userId);
}

}  // namespace eng
