#pragma once

#include <functional>

namespace Larkspur {

// The install referrer. None is looked up: the referrer is ready as soon as asked.
class Referrer {
 public:
  using OnReferrerReady = std::function<void()>;

  explicit Referrer(OnReferrerReady onReady) : onReferrerReady(std::move(onReady)) {}

  void initialize() { CompleteFind(); }
  void CompleteFind() {
    isReferrerReady = true;
    if (onReferrerReady) onReferrerReady();
  }
  bool IsReferrerReady() const { return isReferrerReady; }

 private:
  bool isReferrerReady = false;
  OnReferrerReady onReferrerReady;
};

}  // namespace Larkspur
