#include "app/wiring/FrameTimeSummary.h"

#include <algorithm>
#include <cmath>

size_t FrameTimeSummary::BucketOf(double ms) {
  if (!(ms > kLowestMs)) return 0;
  const double index = std::log(ms / kLowestMs) / std::log(kBucketRatio);
  return std::min(static_cast<size_t>(index), kBuckets - 1);
}

void FrameTimeSummary::Add(double ms) {
  if (!std::isfinite(ms) || ms < 0) ms = 0;
  ++buckets_[BucketOf(ms)];
  min_ = count_ == 0 ? ms : std::min(min_, ms);
  max_ = count_ == 0 ? ms : std::max(max_, ms);
  ++count_;
}

void FrameTimeSummary::Merge(const FrameTimeSummary& other) {
  if (other.count_ == 0) return;
  for (size_t i = 0; i < kBuckets; ++i) buckets_[i] += other.buckets_[i];
  min_ = count_ == 0 ? other.min_ : std::min(min_, other.min_);
  max_ = count_ == 0 ? other.max_ : std::max(max_, other.max_);
  count_ += other.count_;
}

double FrameTimeSummary::Percentile(double p) const {
  if (count_ == 0) return 0;
  const double wanted = std::ceil(std::clamp(p, 0.0, 1.0) * static_cast<double>(count_));
  const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(wanted));
  uint64_t seen = 0;
  for (size_t i = 0; i < kBuckets; ++i) {
    seen += buckets_[i];
    if (seen < rank) continue;
    // The end buckets are open: everything below a microsecond, everything beyond the scale.
    if (i == 0) return min_;
    if (i == kBuckets - 1) return max_;
    // The bucket's middle, on the log scale it was cut on; never outside what was seen.
    const double middle = kLowestMs * std::pow(kBucketRatio, static_cast<double>(i) + 0.5);
    return std::clamp(middle, min_, max_);
  }
  return max_;
}
