#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "support/SceneFixture.h"

namespace {

class Host : public eng::Component {};

class SequenceTest : public testing_support::SceneTest {
 protected:
  Host* host = scene.CreateObject("host")->AddComponent<Host>();
  std::vector<std::string> log;
};

eng::Sequence WaitThenLog(std::vector<std::string>& log, float seconds, std::string text) {
  co_await eng::WaitSeconds{seconds};
  log.push_back(std::move(text));
}

TEST_F(SequenceTest, GameTimeWaitFollowsTheTimeScale) {
  double resumedAt = -1;
  host->StartSequence([](double& out, eng::Scene& s) -> eng::Sequence {
    co_await eng::WaitSeconds{1.0f};
    out = s.time().time;
  }(resumedAt, scene));
  scene.time().timeScale = 0.5f;
  RunFor(0.9f);  // 0.45 s of game time
  EXPECT_LT(resumedAt, 0);
  while (resumedAt < 0 && scene.time().frameCount < 1000) Frames(1);
  EXPECT_NEAR(resumedAt, 1.0, 1.0 / 60);
}

TEST_F(SequenceTest, RunsAtOnceToFirstWaitAndResumesOnlyOnLaterFrames) {
  int step = 0;
  host->StartSequence([](int& s) -> eng::Sequence {
    s = 1;
    co_await eng::NextFrame{};
    s = 2;
    co_await eng::NextFrame{};
    s = 3;
  }(step));
  EXPECT_EQ(step, 1);
  Frames(1);
  EXPECT_EQ(step, 2);
  Frames(1);
  EXPECT_EQ(step, 3);
}

TEST_F(SequenceTest, DeactivationAndStopEndSequences) {
  auto a = host->StartSequence(WaitThenLog(log, 0.5f, "a"));
  auto b = host->StartSequence(WaitThenLog(log, 0.5f, "b"));
  host->StopSequence(b);
  EXPECT_FALSE(host->IsRunning(b));
  EXPECT_TRUE(host->IsRunning(a));
  host->gameObject().SetActive(false);
  EXPECT_FALSE(host->IsRunning(a));
  host->gameObject().SetActive(true);
  RunFor(1.0f);
  EXPECT_TRUE(log.empty());
  // An inactive object cannot start one.
  host->gameObject().SetActive(false);
  EXPECT_FALSE(host->StartSequence(WaitThenLog(log, 0.1f, "c")));
}

TEST_F(SequenceTest, DestroyingTheOwnerFreesItsSequences) {
  struct Probe {
    bool* freed;
    ~Probe() { *freed = true; }
  };
  bool freed = false;
  host->StartSequence([](bool* f) -> eng::Sequence {
    Probe p{f};
    co_await eng::WaitSeconds{10};
  }(&freed));
  scene.Destroy(&host->gameObject());
  Frames(1);
  EXPECT_TRUE(freed);
}

TEST_F(SequenceTest, StartOrderAndNestedSequences) {
  host->StartSequence(WaitThenLog(log, 0.1f, "first"));
  host->StartSequence(WaitThenLog(log, 0.1f, "second"));
  host->StartSequence([](std::vector<std::string>& l) -> eng::Sequence {
    co_await WaitThenLog(l, 0.2f, "inner");
    l.push_back("outer");
  }(log));
  RunFor(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "inner", "outer"}));
}

TEST_F(SequenceTest, InvokeAndRealTimeWaits) {
  double fakeReal = 0;
  scene.time().realClock = [&] { return fakeReal; };
  int calls = 0;
  host->Invoke([&] { ++calls; }, 0.25f);
  bool realDone = false;
  host->StartSequence([](bool& d) -> eng::Sequence {
    co_await eng::WaitRealSeconds{3};
    d = true;
  }(realDone));
  RunFor(0.5f);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(realDone);  // game time passed, real time did not
  fakeReal = 3.0;
  Frames(1);
  EXPECT_TRUE(realDone);
}

TEST_F(SequenceTest, WaitUntilChecksEachFrameAndGoesOnAtOnceWhenAlreadyTrue) {
  bool open = false;
  std::vector<std::string> steps;
  host->StartSequence([](bool& gate, std::vector<std::string>& out) -> eng::Sequence {
    const std::string tag = "a long enough text to live on the heap, not inline";
    eng::WaitUntil opened{[&gate, tag] { return gate && !tag.empty(); }};
    co_await opened;
    out.push_back("opened");
    eng::WaitUntil always{[] { return true; }};
    co_await always;
    out.push_back("same frame");
  }(open, steps));
  Frames(3);
  EXPECT_TRUE(steps.empty());
  open = true;
  Frames(1);
  EXPECT_EQ(steps, (std::vector<std::string>{"opened", "same frame"}));
}

TEST_F(SequenceTest, FlagWaitGoesOnInTheFrameTheFlagIsSeenSetAndKeepsStartOrder) {
  bool awake = false;
  std::vector<std::string> steps;
  auto logEachFrame = [](std::vector<std::string>& out, std::string text) -> eng::Sequence {
    for (;;) {
      out.push_back(text);
      co_await eng::NextFrame{};
    }
  };
  host->StartSequence([](bool& flag, std::vector<std::string>& out) -> eng::Sequence {
    for (;;) {
      co_await eng::WaitForFlag{&flag};
      out.push_back("woken");
      flag = false;
    }
  }(awake, steps));
  host->StartSequence(logEachFrame(steps, "tick"));
  Frames(2);
  EXPECT_EQ(steps, (std::vector<std::string>{"tick", "tick", "tick"}));
  steps.clear();
  awake = true;
  Frames(1);
  // Woken ahead of the sequence started after it, and only once per setting.
  EXPECT_EQ(steps, (std::vector<std::string>{"woken", "tick"}));
  steps.clear();
  Frames(2);
  EXPECT_EQ(steps, (std::vector<std::string>{"tick", "tick"}));
  bool alreadySet = true;
  int passed = 0;
  host->StartSequence([](bool& flag, int& n) -> eng::Sequence {
    co_await eng::WaitForFlag{&flag};
    ++n;
  }(alreadySet, passed));
  EXPECT_EQ(passed, 1);
}

// Sequences waiting out seconds are passed over without being looked at until they
// come due; once due they take their start place among those that wait a frame.
TEST_F(SequenceTest, ASecondsWaitThatComesDueResumesInItsStartPlace) {
  host->StartSequence(WaitThenLog(log, 0.1f, "first"));
  host->StartSequence([](std::vector<std::string>& l) -> eng::Sequence {
    for (;;) {
      co_await eng::NextFrame{};
      l.push_back("frame");
    }
  }(log));
  host->StartSequence(WaitThenLog(log, 0.1f, "third"));
  while (std::find(log.begin(), log.end(), "third") == log.end() && log.size() < 100) Frames(1);
  ASSERT_GE(log.size(), 3u);
  const std::vector<std::string> dueFrame(log.end() - 3, log.end());
  EXPECT_EQ(dueFrame, (std::vector<std::string>{"first", "frame", "third"}));
}

// Waiting for periods until a flag is set must go on in exactly the frames, and at
// exactly the turns, of a loop that waits out each period and looks at the flag,
// whatever the frame times, for the flag set and cleared between any two frames.
TEST_F(SequenceTest, PeriodsUntilAFlagGoOnWhereALoopOfSecondsWaitsWould) {
  struct Case {
    const char* name;
    float period;
    std::vector<int> flips;  // frames before which the flag changes
  };
  const std::vector<Case> cases{
      {"set before the first period ends", 0.1f, {2}},
      {"set, cleared and set again", 0.1f, {7, 13, 30}},
      {"set for a single frame", 0.2f, {20, 21}},
      {"a period shorter than a frame", 0.001f, {3, 4, 9}},
      {"a period of nothing", 0.0f, {5, 6}},
  };
  using Log = std::vector<std::string>;
  std::ptrdiff_t wentOn = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Scene own;
    auto* owner = own.CreateObject("owner")->AddComponent<Host>();
    bool flag = false;
    log.clear();
    auto mark = [&own](Log& out, const char* who) {
      out.push_back(std::string(who) + std::to_string(own.time().frameCount));
    };
    auto periods = [](const bool& f, float period, Log& out, auto note) -> eng::Sequence {
      for (;;) {
        if (f) note(out, "P");
        co_await eng::WaitPeriodsUntilFlag{period, &f};
      }
    };
    auto eachFrame = [](Log& out, auto note) -> eng::Sequence {
      for (;;) {
        note(out, "M");
        co_await eng::NextFrame{};
      }
    };
    auto looping = [](const bool& f, float period, Log& out, auto note) -> eng::Sequence {
      for (;;) {
        if (f) note(out, "L");
        co_await eng::WaitSeconds{period};
      }
    };
    owner->StartSequence(periods(flag, c.period, log, mark));
    owner->StartSequence(eachFrame(log, mark));
    owner->StartSequence(looping(flag, c.period, log, mark));
    for (int frame = 0; frame < 40; ++frame) {
      if (std::find(c.flips.begin(), c.flips.end(), frame) != c.flips.end()) flag = !flag;
      own.Frame(frame % 3 == 0 ? 1.0f / 30 : 1.0f / 90);
    }
    // What the loop did, with a P put in just before each frame's marker wherever the
    // loop went on in that frame.
    Log expected;
    for (const std::string& s : log) {
      if (s[0] == 'P') continue;
      const std::string frame = s.substr(1);
      if (s[0] == 'M' && std::find(log.begin(), log.end(), "L" + frame) != log.end())
        expected.push_back("P" + frame);
      expected.push_back(s);
    }
    wentOn += std::count_if(log.begin(), log.end(), [](auto& s) { return s[0] == 'L'; });
    EXPECT_EQ(log, expected);
  }
  EXPECT_GT(wentOn, 0);
}

// A wait for a flag when woken must go on in the frames a plain flag wait does: in the
// same frame when it is woken by a sequence before it, in the next when by one after it
// or between frames, and not at all while a flag woken for is found cleared again.
TEST_F(SequenceTest, AWokenFlagWaitGoesOnWhereAFlagWaitWould) {
  struct Case {
    const char* name;
    bool setterFirst;
    bool clearAtOnce;  // the setter clears the flag right after the wake
    int firstFrame;    // where both first go on; the setter acts in frame 3
  };
  const std::vector<Case> cases{
      {"woken by a sequence before it", true, false, 3},
      {"woken by a sequence after it", false, false, 4},
      {"woken and cleared at once, then set and woken between frames", true, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Scene own;
    auto* owner = own.CreateObject("owner")->AddComponent<Host>();
    bool flag = false;
    eng::SequenceHandle woken;
    std::vector<int64_t> plain;
    std::vector<int64_t> whenWoken;
    auto setter = [](eng::Scene& s, bool& f, eng::SequenceHandle& h, bool clear) -> eng::Sequence {
      while (s.time().frameCount < 3) co_await eng::NextFrame{};
      f = true;
      s.sequences().Wake(h.id);
      if (clear) f = false;
    };
    auto waitPlain = [](eng::Scene& s, const bool& f, std::vector<int64_t>& out) -> eng::Sequence {
      for (;;) {
        co_await eng::WaitForFlag{&f};
        out.push_back(s.time().frameCount);
        co_await eng::NextFrame{};
      }
    };
    auto waitWoken = [](eng::Scene& s, const bool& f, std::vector<int64_t>& out) -> eng::Sequence {
      for (;;) {
        co_await eng::WaitForFlagWhenWoken{&f};
        out.push_back(s.time().frameCount);
        co_await eng::NextFrame{};
      }
    };
    if (c.setterFirst) owner->StartSequence(setter(own, flag, woken, c.clearAtOnce));
    woken = owner->StartSequence(waitWoken(own, flag, whenWoken));
    owner->StartSequence(waitPlain(own, flag, plain));
    if (!c.setterFirst) owner->StartSequence(setter(own, flag, woken, c.clearAtOnce));
    for (int frame = 0; frame < 12; ++frame) {
      if (c.clearAtOnce && frame == 8) {
        flag = true;
        own.sequences().Wake(woken.id);
      }
      own.Frame(1.0f / 60);
    }
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.front(), c.firstFrame);
    EXPECT_EQ(whenWoken, plain);
  }
}

class Sleeper : public eng::Component {
 public:
  bool awake = false;
};

// A sequence that destroys another object at its turn takes that object's flag waits
// with it: the flag, a member of the dead owner, is not read again.
TEST_F(SequenceTest, AFlagWaitEndsWithItsOwnerDestroyedEarlierInTheSameFrame) {
  eng::GameObject* doomed = scene.CreateObject("doomed");
  auto* sleeper = doomed->AddComponent<Sleeper>();
  host->StartSequence([](eng::Scene& s, eng::GameObject* victim) -> eng::Sequence {
    co_await eng::NextFrame{};
    s.DestroyImmediate(victim);
  }(scene, doomed));
  int woken = 0;
  sleeper->StartSequence([](Sleeper* self, int& n) -> eng::Sequence {
    co_await eng::WaitForFlag{&self->awake};
    ++n;
  }(sleeper, woken));
  Frames(3);
  EXPECT_EQ(woken, 0);
  EXPECT_EQ(scene.sequences().RunningCount(), 0u);
}

TEST_F(SequenceTest, ASequenceMayStopItself) {
  eng::SequenceHandle self;
  int after = 0;
  self = host->StartSequence([](Host* h, eng::SequenceHandle* me, int& a) -> eng::Sequence {
    co_await eng::NextFrame{};
    h->StopSequence(*me);
    co_await eng::NextFrame{};
    ++a;
  }(host, &self, after));
  Frames(3);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(host->IsRunning(self));
}

TEST_F(SequenceTest, StoppingOneOwnerLeavesTheOthersSequencesAndTheirOrder) {
  Host* other = scene.CreateObject("other")->AddComponent<Host>();
  Host* idle = scene.CreateObject("idle")->AddComponent<Host>();
  std::vector<eng::SequenceHandle> mine, theirs;
  for (int i = 0; i < 4; ++i) {
    mine.push_back(host->StartSequence(WaitThenLog(log, 0.3f, "mine" + std::to_string(i))));
    theirs.push_back(other->StartSequence(WaitThenLog(log, 0.3f, "theirs" + std::to_string(i))));
  }
  // A quick one finishes and is cleared away; the handles after it still find theirs.
  const eng::SequenceHandle quick = other->StartSequence(WaitThenLog(log, 0.05f, "quick"));
  RunFor(0.1f);
  EXPECT_FALSE(other->IsRunning(quick));
  idle->gameObject().SetActive(false);  // owns none: nothing to stop
  other->StopSequence(theirs[1]);
  host->gameObject().SetActive(false);
  for (const auto& h : mine) EXPECT_FALSE(host->IsRunning(h));
  EXPECT_TRUE(other->IsRunning(theirs[0]));
  EXPECT_FALSE(other->IsRunning(theirs[1]));
  RunFor(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"quick", "theirs0", "theirs2", "theirs3"}));
}

// Stopping an owner's sequences searches from its first live one: sequences it started
// after earlier ones of its own had ended, or after another owner's, are all found.
TEST_F(SequenceTest, StoppingAnOwnerFindsSequencesStartedAfterItsEarlierOnesEnded) {
  Host* other = scene.CreateObject("other")->AddComponent<Host>();
  host->StartSequence(WaitThenLog(log, 0.05f, "short"));
  const eng::SequenceHandle others = other->StartSequence(WaitThenLog(log, 1.0f, "other"));
  const eng::SequenceHandle late = host->StartSequence(WaitThenLog(log, 1.0f, "late"));
  RunFor(0.1f);
  host->gameObject().SetActive(false);
  EXPECT_FALSE(host->IsRunning(late));
  EXPECT_TRUE(other->IsRunning(others));
  host->gameObject().SetActive(true);
  const eng::SequenceHandle again = host->StartSequence(WaitThenLog(log, 1.0f, "again"));
  host->gameObject().SetActive(false);
  EXPECT_FALSE(host->IsRunning(again));
  RunFor(1.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"short", "other"}));
}

TEST(SignalTest, SubscribersAddedDuringARaiseWaitForTheNextRaise) {
  eng::Signal signal;
  int first = 0, late = 0;
  eng::Subscription lateSub;
  eng::Subscription sub = signal.Subscribe([&] {
    ++first;
    if (!lateSub.Active()) lateSub = signal.Subscribe([&] { ++late; });
  });
  signal.Raise();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(late, 0);
  signal.Raise();
  EXPECT_EQ(late, 1);
  sub.Release();
  signal.Raise();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(late, 2);
}

TEST(SignalTest, ReleasingASubscriptionStopsItsHandlerEvenMidRaise) {
  eng::Signal signal;
  int b = 0;
  eng::Subscription subB;
  eng::Subscription subA = signal.Subscribe([&] { subB.Release(); });
  subB = signal.Subscribe([&] { ++b; });
  signal.Raise();
  EXPECT_EQ(b, 0);
  EXPECT_EQ(signal.SubscriberCount(), 1u);
  {
    eng::Subscription scoped = signal.Subscribe([&] { ++b; });
  }
  signal.Raise();
  EXPECT_EQ(b, 0);
}

}  // namespace
