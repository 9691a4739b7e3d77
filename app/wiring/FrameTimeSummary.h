#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Frame times of a whole session in a fixed amount of memory: a histogram with
// buckets 1 % wide on a log scale from a microsecond to well past a minute, so
// any percentile comes back within 1 % of the exact figure however long the run.
class FrameTimeSummary {
 public:
  void Add(double ms);
  void Merge(const FrameTimeSummary& other);

  uint64_t count() const { return count_; }
  // The nearest-rank percentile (p in [0, 1]) in milliseconds; 0 with no frames.
  double Percentile(double p) const;

 private:
  static constexpr double kLowestMs = 1e-3;
  static constexpr double kBucketRatio = 1.01;
  static constexpr size_t kBuckets = 2400;  // up to 1e-3 * 1.01^2400 ms, about 4 hours

  static size_t BucketOf(double ms);

  std::array<uint64_t, kBuckets> buckets_{};
  uint64_t count_ = 0;
  double min_ = 0;
  double max_ = 0;
};
