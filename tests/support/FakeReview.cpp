/*
 * Hands out review requests and launches that stay undone until the test completes them. The
 * caller gets a const view while the fake keeps a writable pointer to the same object, so the
 * answer reaches the caller through isDone.
 */
#include "support/FakeReview.h"

namespace testing_support {

std::shared_ptr<const eng::ReviewFlowRequest> FakeReview::RequestReviewFlow() {
  ++requestCount;
  pendingRequests_.push_back(std::make_shared<eng::ReviewFlowRequest>());
  return pendingRequests_.back();
}

std::shared_ptr<const eng::ReviewFlowLaunch> FakeReview::LaunchReviewFlow(
    const eng::ReviewInfo& info) {
  launched.push_back(info);
  pendingLaunches_.push_back(std::make_shared<eng::ReviewFlowLaunch>());
  return pendingLaunches_.back();
}

void FakeReview::AnswerRequests(eng::ReviewErrorCode error, const std::string& token) {
  for (auto& r : pendingRequests_) {
    r->error = error;
    // A failed request carries an empty token, even if the test passed one.
    r->info.token = error == eng::ReviewErrorCode::NoError ? token : "";
    r->isDone = true;
  }
  pendingRequests_.clear();
}

void FakeReview::CompleteLaunches() {
  for (auto& l : pendingLaunches_) l->isDone = true;
  pendingLaunches_.clear();
}

}  // namespace testing_support
