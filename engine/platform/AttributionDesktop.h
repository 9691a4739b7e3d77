#pragma once

#include <string>

#include "engine/platform/Attribution.h"

namespace eng {

// A stand-in for the attribution SDK that logs what it is told.
class AttributionDesktop : public Attribution {
 public:
  void SetCustomerUserId(const std::string& userId) override;
  const std::string& CustomerUserId() const { return customerUserId_; }

 private:
  std::string customerUserId_;
};

}  // namespace eng
