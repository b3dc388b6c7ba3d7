#pragma once
// Curve: a float over time, set by keys with in and out tangents and evaluated with Hermite
// interpolation between neighbouring keys. Before the first key it holds the first value, after
// the last the last one. In data: [[t, v], [t, v, in, out], ...]; a key written as [t, v] takes
// the slope of its neighbours as both tangents, so [[0, 0], [1, 1]] is a straight line.

#include <cstddef>
#include <vector>

namespace ink {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
  bool operator==(const Keyframe&) const = default;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys);
  static Curve Constant(float value);
  static Curve Linear(float t0, float v0, float t1, float v1);

  float Evaluate(float time) const;

  // Keeps the keys ordered by time.
  void AddKey(const Keyframe& key);
  // Sets both tangents of key `i` to the slope between its neighbours (or its one neighbour).
  void SmoothTangents(size_t i);

  const std::vector<Keyframe>& keys() const { return keys_; }
  size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }
  bool operator==(const Curve&) const = default;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace ink
