#pragma once

#include <string>

namespace eng {

// The attribution SDK; the program only gives it the custom user id.
class Attribution {
 public:
  virtual ~Attribution() = default;
  virtual void SetCustomerUserId(const std::string& userId) = 0;
};

}  // namespace eng
