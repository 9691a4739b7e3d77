#pragma once

#include <vector>

namespace eng {
class FieldVisitor;
}

// A designer's curve: keys of time and value with the slopes on either side of
// each key, joined by cubic Hermite segments. Before the first key and after the
// last it holds the end values; a curve without keys reads 0.
class KeyframeCurve {
 public:
  struct Key {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    void Visit(eng::FieldVisitor& v);
  };

  KeyframeCurve() = default;
  explicit KeyframeCurve(std::vector<Key> keys);
  // From (0, 0) to (1, 1) in a straight line.
  static KeyframeCurve Linear();

  float Evaluate(float time) const;
  const std::vector<Key>& keys() const { return keys_; }

  void Visit(eng::FieldVisitor& v);

 private:
  // Authored keys may come in any order; evaluation needs them by time.
  void SortKeys();

  std::vector<Key> keys_;
};
