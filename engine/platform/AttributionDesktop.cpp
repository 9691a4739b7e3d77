#include "engine/platform/AttributionDesktop.h"

#include <spdlog/spdlog.h>

namespace eng {

void AttributionDesktop::SetCustomerUserId(const std::string& userId) {
  customerUserId_ = userId;
  spdlog::info("attribution (desktop): custom user id {}", userId);
}

}  // namespace eng
