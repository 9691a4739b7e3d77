#include "engine/platform/ReviewServiceDesktop.h"

#include <spdlog/spdlog.h>

namespace eng {

namespace {
constexpr const char* kDesktopToken = "desktop";
}

std::shared_ptr<const ReviewFlowRequest> ReviewServiceDesktop::RequestReviewFlow() {
  auto request = std::make_shared<ReviewFlowRequest>();
  request->info.token = kDesktopToken;
  request->isDone = true;
  return request;
}

// A second launch while the dialog is up joins the one on show, as a store shows one
// rating dialog at a time.
std::shared_ptr<const ReviewFlowLaunch> ReviewServiceDesktop::LaunchReviewFlow(
    const ReviewInfo& info) {
  if (!open_) {
    spdlog::info("in-app review: rating dialog open (flow \"{}\")", info.token);
    open_ = std::make_shared<ReviewFlowLaunch>();
  }
  return open_;
}

void ReviewServiceDesktop::Answer(std::optional<int> stars) {
  if (!open_) return;
  if (stars)
    spdlog::info("in-app review: rated {} of 5 stars", *stars);
  else
    spdlog::info("in-app review: not now");
  open_->isDone = true;
  open_.reset();
}

}  // namespace eng
