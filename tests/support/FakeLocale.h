/*
 * Reports the region code the test chose, "KR" by default; assigning `region` later changes the
 * next answer.
 */
#pragma once

#include <string>

#include "engine/platform/LocaleService.h"

namespace testing_support {

class FakeLocale : public eng::LocaleService {
 public:
  explicit FakeLocale(std::string regionCode = "KR") : region(std::move(regionCode)) {}
  std::string RegionCode() const override { return region; }
  std::string region;
};

}  // namespace testing_support
