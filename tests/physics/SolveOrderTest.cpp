#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "PhysicsScene.h"
#include "engine/core/Math.h"

// A pile of boxes knocked over by others falling fast onto it comes down the same
// way to the last bit whatever else the world holds and whatever happens there:
// bodies made before it or in between its own, far away, piles tumbling there,
// bodies removed from the world (which shuffles Bullet's own arrays) and made
// anew while it falls.

namespace physics_test {
namespace {

using eng::Quat;
using eng::Rigidbody;
using eng::Vec3;

constexpr float kFarAway = 1000.0f;
constexpr float kSeconds = 3.0f;
constexpr float kDriftSeconds = 3.0f;
constexpr int kTowerHeight = 4;
constexpr size_t kTowerTop = kTowerHeight - 1;
constexpr float kTowerTopHeight = 0.5f + static_cast<float>(kTowerHeight - 1);

struct Far {
  const char* name;
  int before;   // far bodies made before the pile
  int between;  // far bodies made after each of the pile's own
  bool churn;   // far bodies removed while the pile falls
  bool remake;  // with churn: a far body made for each one removed
};

struct Pose {
  Vec3 position;
  Quat rotation;
  bool operator==(const Pose&) const = default;
};

void PrintTo(const Pose& p, std::ostream* out) {
  out->precision(9);
  *out << "at (" << p.position.x << ", " << p.position.y << ", " << p.position.z << ") turned ("
       << p.rotation.w << ", " << p.rotation.x << ", " << p.rotation.y << ", " << p.rotation.z
       << ")";
}

class Pile {
 public:
  explicit Pile(const Far& far) : far_(far) {
    s_.Ground();
    FarGround();
    for (int i = 0; i < far.before; ++i) FarBox();
    // A leaning tower of four, and three boxes dropped onto it from high up so that
    // they arrive faster than one step's worth of their own size.
    for (int level = 0; level < kTowerHeight; ++level) {
      Add({0.15f * static_cast<float>(level), 0.5f + static_cast<float>(level), 0});
      for (int i = 0; i < far.between; ++i) FarBox();
    }
    for (int i = 0; i < 3; ++i) {
      Rigidbody* rb = Add({0.3f * static_cast<float>(i) - 0.3f,
                           12.0f + 2.0f * static_cast<float>(i), 0.2f * static_cast<float>(i)});
      rb->transform().SetRotation(
          glm::angleAxis(0.4f * static_cast<float>(i + 1), glm::normalize(Vec3(1, 2, 3))));
      for (int j = 0; j < far.between; ++j) FarBox();
    }
  }

  std::vector<Pose> Play() {
    const int steps = static_cast<int>(kSeconds / s_.scene.time().fixedDeltaTime);
    for (int step = 0; step < steps; ++step) {
      if (far_.churn && step % 10 == 5) Churn(step);
      s_.Step();
    }
    std::vector<Pose> poses;
    for (Rigidbody* rb : pile_)
      poses.push_back({rb->transform().position(), rb->transform().rotation()});
    return poses;
  }

 private:
  Rigidbody* Add(const Vec3& position) {
    pile_.push_back(s_.Box(position, "Pile " + std::to_string(pile_.size())));
    return pile_.back();
  }

  void FarGround() {
    eng::BoxCollider* ground = s_.Ground();
    ground->transform().SetPosition({kFarAway, -0.5f, 0});
  }

  // Far boxes stand in leaning columns of five, which topple.
  void FarBox() {
    const int n = farCount_++;
    const Vec3 at(kFarAway + 1.5f * static_cast<float>(n / 5) + 0.2f * static_cast<float>(n % 5),
                  0.5f + 1.05f * static_cast<float>(n % 5), 0.1f * static_cast<float>(n));
    farBodies_.push_back(&s_.Box(at, "Far " + std::to_string(n))->gameObject());
  }

  void Churn(int step) {
    if (!farBodies_.empty()) {
      const size_t victim = far_.remake ? static_cast<size_t>(step) % farBodies_.size() : 0;
      s_.scene.DestroyImmediate(farBodies_[victim]);
      farBodies_.erase(farBodies_.begin() + static_cast<std::ptrdiff_t>(victim));
    }
    if (far_.remake) FarBox();
  }

  Far far_;
  PhysicsScene s_;
  std::vector<Rigidbody*> pile_;
  std::vector<eng::GameObject*> farBodies_;
  int farCount_ = 0;
};

void PrintTo(const Far& far, std::ostream* out) {
  *out << far.name;
}

class SolveOrderTest : public ::testing::TestWithParam<Far> {};

TEST_P(SolveOrderTest, FarBodiesNeverChangeHowAPileFalls) {
  const std::vector<Pose> alone = Pile({"alone", 0, 0, false, false}).Play();
  // The tower must really have been knocked down for the comparison to mean much.
  ASSERT_LT(alone[kTowerTop].position.y, kTowerTopHeight - 1.0f);
  const std::vector<Pose> beside = Pile(GetParam()).Play();
  ASSERT_EQ(beside.size(), alone.size());
  for (size_t i = 0; i < alone.size(); ++i) {
    EXPECT_EQ(beside[i].position, alone[i].position) << "box " << i;
    EXPECT_EQ(beside[i].rotation, alone[i].rotation) << "box " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Worlds, SolveOrderTest,
                         ::testing::Values(Far{"MadeBefore", 12, 0, false, false},
                                           Far{"MadeInBetween", 0, 3, false, false},
                                           Far{"RemovedAndMadeWhileItFalls", 6, 2, true, true},
                                           Far{"RemovedWhileItFalls", 0, 2, true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A box at rest beside one kept moving stays awake while the two are grouped
// together, and falls asleep once the other has left and Bullet drops their pair.
// Bullet drops parted pairs a share at a time, a share set by how many pairs the
// whole world holds; here every parted pair goes on the next step, so the box falls
// asleep on the same step however busy the world is far away.
struct Sleeper {
  int leftAt = -1;
  int asleepAt = -1;
  Pose pose;
  bool operator==(const Sleeper&) const = default;
};

Sleeper WatchASleeper(int farBoxes) {
  PhysicsScene s;
  s.Ground();
  Rigidbody* resting = s.Box({0, 0.5f, 0}, "Resting");
  Rigidbody* drifting = s.Box({1.05f, 0.5f, 0}, "Drifting");
  drifting->SetUseGravity(false);
  eng::BoxCollider* farGround = s.Ground();
  farGround->transform().SetPosition({kFarAway, -0.5f, 0});
  // Far boxes side by side in rows, each touching its neighbours: many pairs.
  for (int i = 0; i < farBoxes; ++i)
    s.Box({kFarAway + 1.0f * static_cast<float>(i % 10), 0.5f, 1.0f * static_cast<float>(i / 10)},
          "Far " + std::to_string(i));
  Sleeper out;
  const float dt = s.scene.time().fixedDeltaTime;
  const int steps = static_cast<int>(6.0f / dt);
  for (int step = 0; step < steps && out.asleepAt < 0; ++step) {
    // It drifts along beside the resting box, then leaves once that one has been
    // still long enough to want to sleep.
    const bool drifts = static_cast<float>(step) * dt < kDriftSeconds;
    if (!drifts && out.leftAt < 0) out.leftAt = step;
    drifting->SetVelocity(drifts ? Vec3(0, 0, 0.2f) : Vec3(3, 0, 0));
    s.Step();
    if (resting->IsSleeping()) out.asleepAt = step;
  }
  out.pose = {resting->transform().position(), resting->transform().rotation()};
  return out;
}

TEST(SolveOrder, ABodyFallsAsleepOnTheSameStepHoweverBusyTheWorldFarAway) {
  const Sleeper alone = WatchASleeper(0);
  ASSERT_GT(alone.asleepAt, alone.leftAt) << "fell asleep too early or never";
  for (int far : {30, 60, 90}) {
    const Sleeper beside = WatchASleeper(far);
    EXPECT_EQ(beside.asleepAt, alone.asleepAt) << far << " far boxes";
    EXPECT_EQ(beside.pose, alone.pose) << far << " far boxes";
  }
}

}  // namespace
}  // namespace physics_test
