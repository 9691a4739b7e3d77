/*
 * Keeps each customer user id the program sets, in call order with repeats, for tests to check.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/platform/Attribution.h"

namespace testing_support {

class FakeAttribution : public eng::Attribution {
 public:
  std::vector<std::string> customerUserIds;
  void SetCustomerUserId(const std::string& userId) override { customerUserIds.push_back(userId); }
};

}  // namespace testing_support
