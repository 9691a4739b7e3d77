#pragma once

#include <memory>
#include <string>

namespace eng {

// What the store hands back for a rating flow; only the service itself reads it.
struct ReviewInfo {
  std::string token;
};

enum class ReviewErrorCode { NoError, ServiceUnavailable, NotInstalledFromStore, Unknown };

// The answer to a review-flow request. The service fills it in on the main thread;
// callers poll `isDone`, as a timed sequence does.
struct ReviewFlowRequest {
  bool isDone = false;
  ReviewErrorCode error = ReviewErrorCode::NoError;
  ReviewInfo info;
};

// A launched rating flow; `isDone` once the platform has closed its dialog. Whether
// the dialog was shown and what the player answered is never reported.
struct ReviewFlowLaunch {
  bool isDone = false;
};

// The platform's in-app review service.
class ReviewService {
 public:
  virtual ~ReviewService() = default;
  virtual std::shared_ptr<const ReviewFlowRequest> RequestReviewFlow() = 0;
  virtual std::shared_ptr<const ReviewFlowLaunch> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

}  // namespace eng
