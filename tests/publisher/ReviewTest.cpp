/*
 * Checks that the review manager requests a flow from the review service, waits across frames for
 * the answer and launches what the answer carries. The fake service answers only when told to, so
 * a test sets the order of request, answer and frame itself, and it runs a frame after the answer
 * before looking for a launch. Errors, a missing service, the shared instance pointer and the
 * desktop dialog are covered as well.
 */
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/platform/ReviewServiceDesktop.h"
#include "publisher/CustomReviewManager.h"
#include "support/FakeReview.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

using eng::ReviewErrorCode;
using Larkspur::CustomReviewManager;

class ReviewPrompt : public testing_support::SceneTest {
 protected:
  void SetUp() override { eng::Platform::Install<eng::ReviewService>(review); }
  void TearDown() override { eng::Platform::Clear(); }

  CustomReviewManager* AddManager(const char* name = "Review") {
    return scene.CreateObject(name)->AddComponent<CustomReviewManager>();
  }

  std::shared_ptr<testing_support::FakeReview> review =
      std::make_shared<testing_support::FakeReview>();
};

TEST_F(ReviewPrompt, LaunchesTheFlowWithTheInformationOfTheAnswerOnceItArrives) {
  AddManager()->StoreReview();
  Frames(3);
  EXPECT_EQ(review->requestCount, 1);
  EXPECT_TRUE(review->launched.empty()) << "launched before the service answered";

  review->AnswerRequests(ReviewErrorCode::NoError, "flow-42");
  Frames(1);
  ASSERT_EQ(review->launched.size(), 1u);
  // The token is made up in this test, so finding it here shows that the launch used the
  // information from the answer.
  EXPECT_EQ(review->launched[0].token, "flow-42");
}

TEST_F(ReviewPrompt, AnAnswerWithAnErrorEndsTheRequestQuietly) {
  LogCapture log;
  for (auto error : {ReviewErrorCode::ServiceUnavailable, ReviewErrorCode::NotInstalledFromStore,
                     ReviewErrorCode::Unknown}) {
    AddManager()->StoreReview();
    Frames(1);
    review->AnswerRequests(error);
    Frames(2);
  }
  EXPECT_EQ(review->requestCount, 3);
  EXPECT_TRUE(review->launched.empty());
  // The error path must stay silent: a log line added there fails this test.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ReviewPrompt, EachStoreReviewRunsItsOwnRequest) {
  CustomReviewManager* manager = AddManager();
  manager->StoreReview();
  manager->StoreReview();
  // One call answers both waiting requests, and both launch in the following frame.
  review->AnswerRequests(ReviewErrorCode::NoError);
  Frames(1);
  EXPECT_EQ(review->launched.size(), 2u);
}

TEST_F(ReviewPrompt, TheFirstManagerIsTheInstanceUntilItIsGone) {
  CustomReviewManager* first = AddManager("First");
  CustomReviewManager* second = AddManager("Second");
  EXPECT_EQ(CustomReviewManager::instance.Get(), first);
  EXPECT_NE(second, nullptr);

  scene.DestroyImmediate(&first->gameObject());
  // The second manager is still alive but does not move up; the instance stays empty until another
  // manager is added.
  EXPECT_FALSE(CustomReviewManager::instance);
  CustomReviewManager* third = AddManager("Third");
  EXPECT_EQ(CustomReviewManager::instance.Get(), third);
}

TEST_F(ReviewPrompt, AManagerDestroyedWhileWaitingNeverLaunches) {
  CustomReviewManager* manager = AddManager();
  manager->StoreReview();
  scene.DestroyImmediate(&manager->gameObject());
  // The answer comes after the manager is gone, so the wait must have ended with its object.
  review->AnswerRequests(ReviewErrorCode::NoError);
  Frames(2);
  EXPECT_TRUE(review->launched.empty());
}

TEST_F(ReviewPrompt, TheDesktopDialogStaysUpUntilThePlayerAnswersOnce) {
  auto desktop = std::make_shared<eng::ReviewServiceDesktop>();
  // Takes the place of the fake from SetUp and has to be installed before the request is made.
  eng::Platform::Install<eng::ReviewService>(desktop);
  LogCapture log;
  auto* manager = AddManager();
  manager->StoreReview();
  Frames(2);
  EXPECT_TRUE(desktop->dialogOpen());
  // A second request while the dialog is up joins it: one dialog, one answer.
  manager->StoreReview();
  Frames(2);
  desktop->Answer(4);
  EXPECT_FALSE(desktop->dialogOpen());
  // The dialog is already closed, so this answer is ignored and no "not now" is logged.
  desktop->Answer(std::nullopt);
  EXPECT_EQ(log.Count("rating dialog open"), 1u);
  EXPECT_EQ(log.Count("rated 4 of 5 stars"), 1u);
  EXPECT_EQ(log.Count("not now"), 0u);
}

TEST_F(ReviewPrompt, WithoutAReviewServiceNothingHappens) {
  // The platform loses the fake, but the fixture still holds it, so its request count can be read
  // below.
  eng::Platform::Clear();
  AddManager()->StoreReview();
  Frames(2);
  EXPECT_EQ(review->requestCount, 0);
}

}  // namespace
