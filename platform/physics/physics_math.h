#pragma once
// Small conversions shared by the physics sources: engine vectors to Box2D's and back, finiteness
// checks, and the z angle a 2D body takes from a 3D rotation.

#include <cmath>

#include <box2d/b2_math.h>

#include "platform/core/math.h"

namespace ink {

inline b2Vec2 B(const Vector2& v) {
  return b2Vec2(v.x, v.y);
}
inline Vector2 V(const b2Vec2& v) {
  return Vector2(v.x, v.y);
}

inline bool Finite(const Vector2& v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool Finite(const Vector3& v) {
  return Finite(Vector2(v)) && std::isfinite(v.z);
}
inline bool Finite(const Quaternion& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// The rotation about z, in radians. Exact for rotations about z only (what bodies write back).
inline float ZAngle(const Quaternion& q) {
  if (q.x == 0 && q.y == 0) return 2 * std::atan2(q.z, q.w);
  return QuaternionToEuler(q).z * kDeg2Rad;
}

inline Quaternion ZRotation(float radians) {
  return Quaternion(std::cos(radians * 0.5f), 0, 0, std::sin(radians * 0.5f));
}

}  // namespace ink
