/*
 * Drives particle systems through simulated game time and checks when they emit, stop and die out.
 * Playing and being alive are separate states: emission can end while particles remain, and
 * clearing particles leaves emission running. Play, Stop and Clear act on the whole hierarchy
 * below a system unless passed false. The tests start from a stopped, empty system, because adding
 * the component can already have set it going.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "support/SceneFixture.h"

namespace {

using eng::ParticleSystem;
using testing_support::SceneTest;

class ParticleSystemTest : public SceneTest {
 protected:
  // Particles live half a second and 60 are emitted each second, so about 30 are alive in steady
  // play. The tests time their waits by these figures.
  ParticleSystem* Effect(const char* name, eng::GameObject* parent, float duration, bool loop) {
    eng::GameObject* go = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.duration = duration;
    ps->main.loop = loop;
    ps->main.startLifetime = 0.5f;
    ps->emission.rateOverTime = 60;
    // Added to an active object it has already started playing on its own.
    ps->Stop(false);
    ps->Clear(false);
    return ps;
  }
};

TEST_F(ParticleSystemTest, OneShotStopsAfterItsDurationOnTheGameClock) {
  ParticleSystem* ps = Effect("Hit", nullptr, 1.0f, false);
  ps->Play();
  RunFor(0.9f);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_GT(ps->particleCount(), 0);
  // Now 1.1 s in, past the 1 s duration. The last particles, emitted near 1.0 s, live until about
  // 1.5 s, so the next wait, to 1.7 s, outlasts them.
  RunFor(0.2f);
  EXPECT_FALSE(ps->isPlaying());
  // What it emitted lives on after emission ends, then dies out.
  EXPECT_TRUE(ps->IsAlive());
  RunFor(0.6f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());

  // The game clock, not the wall clock: a paused game keeps the effect going.
  ps->Play();
  // With game time stopped the one second never passes, however many frames run.
  scene.time().timeScale = 0;
  Frames(120);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, LoopingSystemKeepsPlayingUntilStopped) {
  ParticleSystem* ps = Effect("Smoke", nullptr, 0.5f, true);
  ps->Play();
  RunFor(2.0f);
  EXPECT_TRUE(ps->isPlaying());
  // The cycle time wraps at the duration instead of growing: after 2 s it is still below 0.5.
  EXPECT_LT(ps->cycleTime(), 0.5f);
  // A looping system told to stop looping ends with its current cycle.
  ps->main.loop = false;
  // Longer than a whole 0.5 s cycle, so the end is reached from wherever the current one stood.
  RunFor(0.6f);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, PlayStopAndClearReachChildrenUnlessToldNot) {
  ParticleSystem* root = Effect("Explosion", nullptr, 2.0f, true);
  ParticleSystem* child = Effect("Sparks", &root->gameObject(), 2.0f, true);
  ParticleSystem* grandchild = Effect("Dust", &child->gameObject(), 2.0f, true);
  grandchild->gameObject().SetActive(false);

  root->Play();
  EXPECT_TRUE(child->isPlaying());
  EXPECT_TRUE(grandchild->isPlaying()) << "inactive systems are reached too";
  RunFor(0.25f);
  ASSERT_GT(root->particleCount(), 0);
  ASSERT_GT(child->particleCount(), 0);

  root->Clear(false);
  EXPECT_EQ(root->particleCount(), 0);
  EXPECT_GT(child->particleCount(), 0);
  root->Clear();
  EXPECT_EQ(child->particleCount(), 0);
  EXPECT_TRUE(root->isPlaying()) << "clearing does not stop";

  root->Stop(false);
  EXPECT_FALSE(root->isPlaying());
  EXPECT_TRUE(child->isPlaying());
  root->Stop();
  EXPECT_FALSE(child->isPlaying());
  EXPECT_FALSE(grandchild->isPlaying());
}

TEST_F(ParticleSystemTest, PlayOnAwakeRestartsOnEveryActivation) {
  ParticleSystem* ps = Effect("Pop", nullptr, 1.0f, false);
  ps->main.playOnAwake = true;
  // The helper stopped the system, so if it plays after this off and on, the activation started
  // it.
  ps->gameObject().SetActive(false);
  ps->gameObject().SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  RunFor(0.5f);
  ps->gameObject().SetActive(false);
  ps->gameObject().SetActive(true);
  // Half a second had been played, so exactly 0 shows a restart rather than a resume.
  EXPECT_EQ(ps->cycleTime(), 0.0f);
}

TEST_F(ParticleSystemTest, EmitNeverExceedsTheLimit) {
  ParticleSystem* ps = Effect("Burst", nullptr, 1.0f, false);
  ps->main.maxParticles = 5;
  // Emits without playing first. 3 fit, only 2 of the next 10 do, and the negative count neither
  // adds nor removes any.
  ps->Emit(3);
  ps->Emit(10);
  ps->Emit(-4);
  EXPECT_EQ(ps->particleCount(), 5);
}

}  // namespace
