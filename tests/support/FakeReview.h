#pragma once

#include <memory>
#include <vector>

#include "engine/platform/ReviewService.h"

namespace testing_support {

// A review service the test answers by hand: requests and launches stay pending
// until AnswerRequests and CompleteLaunches.
class FakeReview : public eng::ReviewService {
 public:
  std::shared_ptr<const eng::ReviewFlowRequest> RequestReviewFlow() override;
  std::shared_ptr<const eng::ReviewFlowLaunch> LaunchReviewFlow(
      const eng::ReviewInfo& info) override;

  void AnswerRequests(eng::ReviewErrorCode error, const std::string& token = "fake-flow");
  void CompleteLaunches();

  int requestCount = 0;
  std::vector<eng::ReviewInfo> launched;

 private:
  std::vector<std::shared_ptr<eng::ReviewFlowRequest>> pendingRequests_;
  std::vector<std::shared_ptr<eng::ReviewFlowLaunch>> pendingLaunches_;
};

}  // namespace testing_support
