/*
 * Keeps the keys of a curve in one vector ordered by time. The constructor sorts them and AddKey
 * inserts in place. Evaluate depends on that order for its binary search, then blends the two keys
 * around the time.
 */
#include "platform/data/curve.h"

#include <algorithm>

namespace ink {

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Stable, so keys sharing a time keep their given order, as with AddKey, which inserts after its
  // equals.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::Constant(float value) {
  return Curve({Keyframe{0, value, 0, 0}});
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return Curve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

void Curve::AddKey(const Keyframe& key) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(at, key);
}

void Curve::SmoothTangents(size_t i) {
  if (i >= keys_.size()) return;
  // At either end the key stands in for its missing neighbour; a lone key gives dt 0 and slope 0.
  const Keyframe& prev = keys_[i > 0 ? i - 1 : i];
  const Keyframe& next = keys_[i + 1 < keys_.size() ? i + 1 : i];
  float dt = next.time - prev.time;
  float slope = dt > 0 ? (next.value - prev.value) / dt : 0;
  keys_[i].inTangent = slope;
  keys_[i].outTangent = slope;
}

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  // For a time strictly between the first and last keys, `next` is neither begin() nor end().
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);
  float dt = k1.time - k0.time;
  if (dt <= 0) return k1.value;
  float s = (time - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  // Tangents are per unit of time, hence the dt factor: keys (0, 0) and (2, 4) with slopes 2 give
  // 0.5 + 2 - 0.5 = 2 at time 1.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace ink
