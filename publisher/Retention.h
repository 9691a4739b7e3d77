#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace eng {
class Prefs;
}

namespace Larkspur {

// Counts whole calendar days since the program first ran on this device, from a
// day-zero stamp kept in the preference store. Local times are ticks of 100 ns since
// 0001-01-01 00:00 on the local wall clock.
class Retention {
 public:
  static constexpr const char* RETENTION_TIMESTAMP = "retentionStamp";
  using LocalTicks = int64_t;

  // What "now" and "local" mean; tests replace both.
  struct Clock {
    std::function<std::chrono::system_clock::time_point()> now;
    // The local offset from UTC in force at a UTC instant.
    std::function<std::chrono::seconds(std::chrono::sys_seconds)> utcOffset;
    static Clock System();
  };

  explicit Retention(eng::Prefs& prefs, Clock clock = Clock::System());

  int Day();
  // Today on the local clock at `hour`:00, keeping the current seconds and fraction.
  LocalTicks GetToday(int hour) const;

  // The stored form: the UTC ticks of a local time (plus 2^62 if negative) with bit 63
  // set; and back to local time with the offset in force then.
  int64_t EncodeStamp(LocalTicks local) const;
  LocalTicks DecodeStamp(int64_t stamp) const;
  LocalTicks NowLocal() const;

 private:
  void StampDayZero();
  void UpdateDay();
  std::optional<int64_t> ReadStamp() const;
  std::chrono::seconds OffsetAtUtc(int64_t utcTicks) const;

  eng::Prefs& prefs_;
  Clock clock_;
  int day = 0;
};

}  // namespace Larkspur
