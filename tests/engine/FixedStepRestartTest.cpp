#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

// A stage made in the middle of a long session must step its physics on the same
// frames, counted from its start, as the same stage made first thing after launch,
// whichever part of a frame made it.

namespace {

// Notes on which frames, counted from its Start, the fixed steps fall.
class StepLog : public eng::Component {
 public:
  const char* TypeName() const override { return "StepLog"; }
  void Start() override { startFrame_ = time().frameCount; }
  void FixedUpdate() override {
    if (steps.size() < 10) steps.push_back(time().frameCount - startFrame_);
  }
  std::vector<int64_t> steps;

 private:
  int64_t startFrame_ = 0;
};

enum class Hook { Start, Update, LateUpdate };

// At `hook` of frame `at` it makes a StepLog and restarts the fixed steps; it counts the
// steps that fall from then until that log has started.
class Maker : public eng::Component {
 public:
  const char* TypeName() const override { return "Maker"; }
  void Start() override { Maybe(Hook::Start); }
  void Update() override { Maybe(Hook::Update); }
  void LateUpdate() override { Maybe(Hook::LateUpdate); }
  void FixedUpdate() override {
    if (made && !made->started()) ++stepsBeforeStart;
  }
  void Maybe(Hook now) {
    if (made || now != hook || time().frameCount < at) return;
    made = scene().CreateObject("Made")->AddComponent<StepLog>();
    scene().RestartFixedSteps();
  }
  Hook hook = Hook::Update;
  int64_t at = 0;
  StepLog* made = nullptr;
  int stepsBeforeStart = 0;
};

TEST(FixedStepRestart, WhatARestartMakesStepsOnTheSameFramesWhereverItIsMade) {
  struct Case {
    std::string what;
    Hook hook;
    int64_t at;
  } cases[] = {
      {"made as the scene starts", Hook::Start, 1},
      {"made in an update, early", Hook::Update, 3},
      {"made in an update, a frame later", Hook::Update, 4},
      {"made in a late update, long after", Hook::LateUpdate, 1001},
      {"made in a late update, another phase", Hook::LateUpdate, 1004},
  };
  // At 60 frames a second and 50 steps: five steps in each six frames.
  const std::vector<int64_t> expected = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Scene fresh;
    auto* maker = fresh.CreateObject("Maker")->AddComponent<Maker>();
    maker->hook = c.hook;
    maker->at = c.at;
    for (int i = 0; i < 1030; ++i) fresh.Frame(1.0f / 60.0f);
    ASSERT_NE(maker->made, nullptr);
    EXPECT_EQ(maker->made->steps, expected);
    EXPECT_EQ(maker->stepsBeforeStart, 0);
  }
}

}  // namespace
