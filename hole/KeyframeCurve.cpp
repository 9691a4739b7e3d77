/*
 * Stores keys of time and value and blends between neighbours with cubic Hermite weights. Evaluate
 * relies on the keys being sorted by time, so both the constructor and Visit sort after filling
 * them.
 */
#include "hole/KeyframeCurve.h"

#include <algorithm>

#include "engine/core/Field.h"

void KeyframeCurve::Key::Visit(eng::FieldVisitor& v) {
  v.Field("time", time);
  v.Field("value", value);
  v.Field("inTangent", inTangent);
  v.Field("outTangent", outTangent);
}

KeyframeCurve::KeyframeCurve(std::vector<Key> k) : keys_(std::move(k)) {
  SortKeys();
}

KeyframeCurve KeyframeCurve::Linear() {
  return KeyframeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
}

void KeyframeCurve::SortKeys() {
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Key& a, const Key& b) { return a.time < b.time; });
}

float KeyframeCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  // Negated so that a NaN time also returns the first value instead of reaching the search.
  if (!(time > keys_.front().time)) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Key& k) { return t < k.time; });
  const Key& a = *(next - 1);
  const Key& b = *next;
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  const float t = (time - a.time) / span;
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float h00 = 2 * t3 - 3 * t2 + 1;
  const float h10 = t3 - 2 * t2 + t;
  const float h01 = -2 * t3 + 3 * t2;
  const float h11 = t3 - t2;
  // Slopes are per unit of time, so span scales them. From (0, 0) to (2, 4) with slopes 2, time 1
  // gives 0.5 + 2 - 0.5 = 2.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

void KeyframeCurve::Visit(eng::FieldVisitor& v) {
  v.Field("keys", keys_);
  SortKeys();
}
