/*
 * Queues advertising-id handlers until the test answers them all together, or refuses at once.
 */
#include "support/FakeDeviceIds.h"

namespace testing_support {

bool FakeDeviceIds::RequestAdvertisingId(AdvertisingIdHandler onAnswer) {
  ++requestCount;
  if (refuseAdvertisingId) return false;
  pending_.push_back(std::move(onAnswer));
  return true;
}

void FakeDeviceIds::Answer(const eng::AdvertisingIdAnswer& answer) {
  // Moved out first, so a handler that asks again joins the next batch instead of changing the
  // vector being looped over.
  auto handlers = std::move(pending_);
  pending_.clear();
  for (auto& h : handlers) h(answer);
}

}  // namespace testing_support
