/*
 * Records each URL the program asks for, in order, and opens nothing.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace testing_support {

class FakeUrlOpener : public eng::UrlOpener {
 public:
  void Open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

}  // namespace testing_support
