/*
 * Turns a stored day-zero stamp and the current time into a day count on the local calendar. The
 * constructor first writes a stamp if no readable one exists, then computes the count, which Day
 * returns unchanged for the life of the object. Stamps are kept as UTC and converted with the
 * offset in force at their own instant, so a change of offset does not shift day zero. The
 * preference store is held by reference and must outlive the object.
 */
#include "publisher/Retention.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/prefs/Prefs.h"

namespace Larkspur {

namespace {
using namespace std::chrono;

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
// 1970-01-01 00:00 counted from 0001-01-01 00:00.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
constexpr int64_t kLow62Bits = (int64_t{1} << 62) - 1;
constexpr uint64_t kBit63 = uint64_t{1} << 63;

// Example: one second after the Unix epoch gives 621'355'968'010'000'000.
int64_t UtcTicks(system_clock::time_point t) {
  return kUnixEpochTicks +
         duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(t.time_since_epoch())
             .count();
}

// Seconds keep every tick count of a stamp in range, unlike the clock's nanoseconds.
sys_seconds SecondsOfUtcTicks(int64_t utcTicks) {
  // Division rounds toward zero, so times before 1970 need the correction: one tick before the
  // epoch divides to 0 with remainder -1 and becomes second -1.
  int64_t s = (utcTicks - kUnixEpochTicks) / kTicksPerSecond;
  if ((utcTicks - kUnixEpochTicks) % kTicksPerSecond < 0) --s;
  return sys_seconds(seconds(s));
}

// The offset includes daylight saving at that instant; a time that cannot be converted counts as
// UTC.
seconds MachineOffset(sys_seconds utc) {
  const std::time_t t = static_cast<std::time_t>(utc.time_since_epoch().count());
  std::tm local{};
  if (!localtime_r(&t, &local)) return seconds(0);
  return seconds(local.tm_gmtoff);
}
}  // namespace

Retention::Clock Retention::Clock::System() {
  return Clock{[] { return system_clock::now(); }, &MachineOffset};
}

// The stamp comes first, so that on a first run UpdateDay finds it and arrives at 0.
Retention::Retention(eng::Prefs& prefs, Clock clock) : prefs_(prefs), clock_(std::move(clock)) {
  StampDayZero();
  UpdateDay();
}

int Retention::Day() {
  return day;
}

seconds Retention::OffsetAtUtc(int64_t utcTicks) const {
  return clock_.utcOffset(SecondsOfUtcTicks(utcTicks));
}

Retention::LocalTicks Retention::NowLocal() const {
  // Read once, so that the ticks and the offset belong to the same instant.
  const system_clock::time_point now = clock_.now();
  return UtcTicks(now) + clock_.utcOffset(time_point_cast<seconds>(now)).count() * kTicksPerSecond;
}

Retention::LocalTicks Retention::GetToday(int hour) const {
  const LocalTicks now = NowLocal();
  const int64_t sinceMidnight = now % kTicksPerDay;
  const int64_t currentHour = sinceMidnight / kTicksPerHour;
  const int64_t currentMinute = (sinceMidnight % kTicksPerHour) / kTicksPerMinute;
  // Example: at 15:42:30 with hour 0, taking off 15 hours and 42 minutes leaves 00:00:30.
  return now - currentHour * kTicksPerHour + hour * kTicksPerHour - currentMinute * kTicksPerMinute;
}

int64_t Retention::EncodeStamp(LocalTicks local) const {
  // The offset in force at the local time: guessed from the local reading, then
  // taken again at the UTC instant that guess gives.
  const int64_t guess = local - OffsetAtUtc(local).count() * kTicksPerSecond;
  int64_t utc = local - OffsetAtUtc(guess).count() * kTicksPerSecond;
  if (utc < 0) utc += int64_t{1} << 62;
  // Bit 63 makes the value negative, so the stored text starts with a minus sign, which ReadStamp
  // accepts.
  return static_cast<int64_t>(static_cast<uint64_t>(utc) | kBit63);
}

Retention::LocalTicks Retention::DecodeStamp(int64_t stamp) const {
  const int64_t utc = stamp & kLow62Bits;
  return utc + OffsetAtUtc(utc).count() * kTicksPerSecond;
}

std::optional<int64_t> Retention::ReadStamp() const {
  if (!prefs_.HasKey(RETENTION_TIMESTAMP)) return std::nullopt;
  const std::string text = prefs_.GetString(RETENTION_TIMESTAMP);
  int64_t stamp = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), stamp);
  // The whole text must be one number: "123x" stops before the end and is refused.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    spdlog::warn("Retention: the stored \"{}\" is not a date stamp; day zero is stamped anew",
                 RETENTION_TIMESTAMP);
    return std::nullopt;
  }
  return stamp;
}

// Keeps a readable stamp. An unreadable one is overwritten, which restarts the count at 0.
void Retention::StampDayZero() {
  if (ReadStamp()) return;
  prefs_.SetString(RETENTION_TIMESTAMP, std::to_string(EncodeStamp(GetToday(0))));
  prefs_.Save();
}

// Once per run. A device clock set before day zero counts as day zero, never as a
// day before the program was first run.
void Retention::UpdateDay() {
  // Example: a stamp at 00:00:30 on Monday read at 09:00 on Wednesday is 2 days and almost 9 hours
  // back, so the day is 2.
  const auto stamp = ReadStamp();
  day =
      stamp ? std::max(0, static_cast<int>((NowLocal() - DecodeStamp(*stamp)) / kTicksPerDay)) : 0;
}

}  // namespace Larkspur
