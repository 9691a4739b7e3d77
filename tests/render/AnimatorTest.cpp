/*
 * Checks the state, timing and request record of Animator, and the clip record of the older
 * Animation component. Each test adds a component to a new scene object, makes requests and reads
 * the result back; RunFor lets scene time pass where time in a state matters.
 */
#include <gtest/gtest.h>

#include "engine/render/Animation.h"
#include "engine/render/Animator.h"
#include "support/SceneFixture.h"

namespace {

using eng::Animator;
using testing_support::SceneTest;

class AnimatorTest : public SceneTest {
 protected:
  // The default state is set after the component is added, yet currentState() gives Idle before a
  // test has run any time.
  Animator* Make() {
    auto* a = scene.CreateObject("Model")->AddComponent<Animator>();
    a->defaultState = "Idle";
    return a;
  }
};

TEST_F(AnimatorTest, PlayRestartsAStateAtANormalisedTime) {
  Animator* a = Make();
  EXPECT_EQ(a->currentState(), "Idle");
  RunFor(1.0f);
  EXPECT_NEAR(a->GetCurrentStateInfo().timeInState, 1.0f, 1e-3f);

  // Restarting the state it is in, part way through its cycle.
  a->Play(a->GetCurrentStateInfo(0).name, 0, 0.4f);
  // info is a copy taken after the restart. The start point of 0.4 is kept apart from timeInState,
  // which begins again at 0.
  Animator::StateInfo info = a->GetCurrentStateInfo(0);
  EXPECT_EQ(info.name, "Idle");
  EXPECT_FLOAT_EQ(info.startNormalizedTime, 0.4f);
  EXPECT_EQ(info.timeInState, 0.0f);

  // With no time given the state starts at 0; the earlier 0.4 does not carry over.
  a->Play("Run");
  EXPECT_EQ(a->currentState(), "Run");
  EXPECT_EQ(a->GetCurrentStateInfo(0).startNormalizedTime, 0.0f);
}

TEST_F(AnimatorTest, ParametersTriggersAndTheRecordOfRequests) {
  Animator* a = Make();
  EXPECT_EQ(a->GetInteger("Random"), 0);
  a->SetInteger("Random", 2);
  a->SetTrigger("Run");
  EXPECT_EQ(a->GetInteger("Random"), 2);
  EXPECT_TRUE(a->IsTriggerSet("Run"));
  a->ResetTrigger("Run");
  EXPECT_FALSE(a->IsTriggerSet("Run"));
  a->Play("Fall", -1, 0.5f);

  using Kind = Animator::Call::Kind;
  // Only requests are recorded: the two GetInteger and two IsTriggerSet calls leave no entry.
  ASSERT_EQ(a->history().size(), 4u);
  EXPECT_EQ(a->history()[0].kind, Kind::SetInteger);
  EXPECT_EQ(a->history()[0].intValue, 2);
  EXPECT_EQ(a->history()[1].kind, Kind::SetTrigger);
  EXPECT_EQ(a->history()[1].name, "Run");
  EXPECT_EQ(a->history()[2].kind, Kind::ResetTrigger);
  EXPECT_EQ(a->history()[3].kind, Kind::Play);
  // Layer -1 was asked for, and the record holds the layer it resolved to.
  EXPECT_EQ(a->history()[3].layer, 0);
  EXPECT_FLOAT_EQ(a->history()[3].normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, DisabledAnimatorStopsWhereItIs) {
  Animator* a = Make();
  a->Play("Stone");
  RunFor(0.5f);
  a->SetEnabled(false);
  // Read after disabling, so the later comparison can be exact: nothing may be added.
  const float held = a->GetCurrentStateInfo().timeInState;
  RunFor(0.5f);
  EXPECT_EQ(a->GetCurrentStateInfo().timeInState, held);
}

TEST_F(AnimatorTest, LegacyAnimationRecordsItsClips) {
  auto* anim = scene.CreateObject("Toggle")->AddComponent<eng::Animation>();
  // An empty clip name is refused and not recorded, so three calls leave two entries.
  EXPECT_FALSE(anim->Play(""));
  EXPECT_TRUE(anim->Play("Setting Toggle On"));
  EXPECT_TRUE(anim->Play("Setting Toggle Off"));
  EXPECT_EQ(anim->lastPlayed(), "Setting Toggle Off");
  EXPECT_EQ(anim->history().size(), 2u);
  EXPECT_TRUE(anim->isPlaying());
}

}  // namespace
