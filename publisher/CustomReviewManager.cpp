#include "publisher/CustomReviewManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ReviewService.h"

namespace Larkspur {

void CustomReviewManager::Awake() {
  if (!instance) instance = this;
}

void CustomReviewManager::StoreReview() {
  StartSequence(requireRate());
}

// A request that fails ends quietly: the player is never told. The waits are named
// because g++ 12 destroys a temporary awaiter of a co_await twice.
eng::Sequence CustomReviewManager::requireRate() {
  auto review = eng::Platform::Find<eng::ReviewService>();
  if (!review) co_return;
  auto request = review->RequestReviewFlow();
  eng::WaitUntil answered{[request] { return request->isDone; }};
  co_await answered;
  if (request->error != eng::ReviewErrorCode::NoError) co_return;
  auto launch = review->LaunchReviewFlow(request->info);
  eng::WaitUntil closed{[launch] { return launch->isDone; }};
  co_await closed;
}

ENG_REGISTER_COMPONENT(CustomReviewManager)

}  // namespace Larkspur
