#pragma once

#include "engine/platform/ReviewService.h"

namespace eng {

// A desktop has no store to rate the game in: every request is granted at once and
// the launch only writes a log line where a phone would show its dialog.
class ReviewServiceDesktop : public ReviewService {
 public:
  std::shared_ptr<const ReviewFlowRequest> RequestReviewFlow() override;
  std::shared_ptr<const ReviewFlowLaunch> LaunchReviewFlow(const ReviewInfo& info) override;
};

}  // namespace eng
