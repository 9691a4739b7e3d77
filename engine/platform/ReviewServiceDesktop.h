#pragma once

#include <memory>
#include <optional>

#include "engine/platform/ReviewService.h"

namespace eng {

// A desktop or a browser has no store to rate the game in: every request is granted
// at once, and a launched flow shows a rating dialog of our own (ReviewDialogScreen)
// until the player picks a number of stars or "Not now"; the flow is done then.
class ReviewServiceDesktop : public ReviewService {
 public:
  std::shared_ptr<const ReviewFlowRequest> RequestReviewFlow() override;
  std::shared_ptr<const ReviewFlowLaunch> LaunchReviewFlow(const ReviewInfo& info) override;

  // Whether the dialog of a launched flow waits for the player.
  bool dialogOpen() const { return open_ != nullptr; }
  // The player's answer: 1 to 5 stars, or none for "Not now". Ends the flow.
  void Answer(std::optional<int> stars);

 private:
  std::shared_ptr<ReviewFlowLaunch> open_;
};

}  // namespace eng
