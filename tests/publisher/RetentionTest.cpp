#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/prefs/Prefs.h"
#include "publisher/Retention.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

using namespace std::chrono;
using Larkspur::Retention;

constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

int64_t TicksOf(system_clock::time_point t) {
  return kUnixEpochTicks + duration_cast<nanoseconds>(t.time_since_epoch()).count() / 100;
}

// A device in a zone without daylight saving: `offset` from UTC all year.
class RetentionTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  eng::Prefs prefs{dir.path()};
  seconds offset{0};
  system_clock::time_point utcNow;

  void SetLocalNow(sys_days day, nanoseconds timeOfDay) {
    utcNow = system_clock::time_point(day) + timeOfDay - offset;
  }
  Retention::Clock Clock() {
    return Retention::Clock{[this] { return utcNow; }, [this](sys_seconds) { return offset; }};
  }
  int DayOfRunAt(sys_days day, nanoseconds timeOfDay) {
    SetLocalNow(day, timeOfDay);
    return Retention(prefs, Clock()).Day();
  }
};

TEST_F(RetentionTest, StampIsDayZerosUtcTicksWithTheTopBitSet) {
  offset = hours(9);
  SetLocalNow(sys_days(2024y / 3 / 10), 13h + 27min + 42s + 500ms);
  Retention r(prefs, Clock());
  // 00:00:42.5 local on the first day is 15:00:42.5 UTC the day before.
  const int64_t utcTicks =
      TicksOf(system_clock::time_point(sys_days(2024y / 3 / 9) + 15h + 42s + 500ms));
  const int64_t expected = static_cast<int64_t>(static_cast<uint64_t>(utcTicks) | (1ull << 63));
  EXPECT_LT(expected, 0);
  EXPECT_EQ(prefs.GetString("retentionStamp"), std::to_string(expected));
  EXPECT_EQ(r.DecodeStamp(expected), utcTicks + 9LL * 3600 * 10'000'000);
  EXPECT_EQ(r.Day(), 0);
}

// The stamp keeps the seconds of the first run, so day 1 begins that many seconds
// after the first local midnight, whatever the zone.
TEST_F(RetentionTest, DayTurnsJustAfterLocalMidnightInEveryZone) {
  const seconds offsets[] = {0s, 9h, -5h, 5h + 30min, 14h, -12h};
  const sys_days first = sys_days(2025y / 6 / 30);
  for (seconds o : offsets) {
    SCOPED_TRACE(o.count());
    offset = o;
    prefs.DeleteAll();
    EXPECT_EQ(DayOfRunAt(first, 13h + 27min + 42s), 0);
    EXPECT_EQ(DayOfRunAt(first, 23h + 59min + 59s), 0);
    EXPECT_EQ(DayOfRunAt(first + days(1), 42s - 12s), 0);
    EXPECT_EQ(DayOfRunAt(first + days(1), 50s), 1);
    EXPECT_EQ(DayOfRunAt(first + days(7), 12h), 7);
  }
}

TEST_F(RetentionTest, DayIsComputedOncePerRun) {
  SetLocalNow(sys_days(2025y / 1 / 1), 23h);
  Retention r(prefs, Clock());
  SetLocalNow(sys_days(2025y / 1 / 3), 1h);
  EXPECT_EQ(r.Day(), 0);
}

TEST_F(RetentionTest, StampIsWrittenOnceAndSurvivesTheStore) {
  SetLocalNow(sys_days(2025y / 2 / 1), 8h);
  Retention(prefs, Clock());
  const std::string stamp = prefs.GetString("retentionStamp");
  eng::Prefs reopened(dir.path());
  EXPECT_EQ(reopened.GetString("retentionStamp"), stamp);
  SetLocalNow(sys_days(2025y / 2 / 4), 8h);
  EXPECT_EQ(Retention(reopened, Clock()).Day(), 3);
  EXPECT_EQ(reopened.GetString("retentionStamp"), stamp);
}

TEST_F(RetentionTest, UnreadableStampIsStampedAnewWithAWarning) {
  const char* broken[] = {"garbage", "", "123abc", " 42", "99999999999999999999"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    prefs.SetString("retentionStamp", text);
    LogCapture log;
    EXPECT_EQ(DayOfRunAt(sys_days(2025y / 5 / 5), 10h), 0);
    EXPECT_EQ(log.CountAt(spdlog::level::warn, "\"retentionStamp\""), 1u);
    EXPECT_EQ(DayOfRunAt(sys_days(2025y / 5 / 7), 10h), 2);
  }
  prefs.SetInt("retentionStamp", 5);
  EXPECT_EQ(DayOfRunAt(sys_days(2025y / 5 / 5), 10h), 0);
  EXPECT_NE(prefs.GetString("retentionStamp"), "");
}

}  // namespace

namespace {

// A clock set back before the first run (a dead battery, a manual change) is day 0,
// and it stays the day for the whole run even when the clock is put right.
TEST_F(RetentionTest, AClockBeforeDayZeroIsDayZeroForTheWholeRun) {
  const sys_days first = sys_days(2025y / 6 / 30);
  EXPECT_EQ(DayOfRunAt(first, 12h), 0);
  for (const sys_days earlier : {first - days(1), first - days(400)}) {
    SetLocalNow(earlier, 12h);
    Retention r(prefs, Clock());
    EXPECT_EQ(r.Day(), 0);
    SetLocalNow(first + days(3), 12h);
    EXPECT_EQ(r.Day(), 0);
  }
  EXPECT_EQ(DayOfRunAt(first + days(3), 12h), 3);
}

}  // namespace
