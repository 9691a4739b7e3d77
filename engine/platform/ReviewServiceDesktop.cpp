/*
 * Plays a rating flow that is over at once: both methods return objects whose isDone is already
 * true, so a polling caller goes on at its first check. The request's token only reappears in the
 * launch's log line.
 */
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

std::shared_ptr<const ReviewFlowLaunch> ReviewServiceDesktop::LaunchReviewFlow(
    const ReviewInfo& info) {
  spdlog::info("in-app review: the rating dialog would open here (flow \"{}\")", info.token);
  auto launch = std::make_shared<ReviewFlowLaunch>();
  launch->isDone = true;
  return launch;
}

}  // namespace eng
