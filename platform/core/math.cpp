/*
 * Converts packed colours and blends them, and translates between Euler angles, axis-angle, look
 * directions and quaternions. Angles enter and leave in degrees; glm works in radians.
 */
#include "platform/core/math.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace ink {

// 0xFF800040 gives r = 1, g = 128/255, b = 0, a = 64/255.
Color Color::FromHex(uint32_t rgba) {
  return Color(((rgba >> 24) & 0xff) / 255.0f, ((rgba >> 16) & 0xff) / 255.0f,
               ((rgba >> 8) & 0xff) / 255.0f, (rgba & 0xff) / 255.0f);
}

// t is not clamped, so values outside [0, 1] extrapolate.
Color Lerp(const Color& a, const Color& b, float t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
               a.a + (b.a - a.a) * t);
}

float WrapDegrees(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  // fmod keeps the sign of its input: -450 gives -90, then 270.
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a = 0;  // -1e-6 + 360 rounds to 360
  return a;
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  // The axis may have any length except zero, which can't be normalized.
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quaternion EulerToQuaternion(const Vector3& d) {
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Vector3 QuaternionToEuler(const Quaternion& q) {
  // R = Ry(y) Rx(x) Rz(z); glm matrices are indexed [column][row].
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // This element is -sin(x); rounding can push it just past 1, where asin would return NaN.
  float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999995f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // looking straight up or down: z folds into y
    // Here cos(x) is near 0, so both atan2 pairs above would be mostly noise. Angles (90, 50, 20)
    // read back as (90, 30, 0), the same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {WrapDegrees(x * kRad2Deg), WrapDegrees(y * kRad2Deg), WrapDegrees(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  if (glm::length(forward) < 1e-6f) return kIdentity;
  Vector3 z = glm::normalize(forward);
  Vector3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) {  // up parallel to forward: pick any perpendicular
    x = glm::cross(std::abs(z.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), z);
  }
  x = glm::normalize(x);
  // The order z, x keeps the basis right-handed, as quat_cast needs a pure rotation.
  Vector3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

}  // namespace ink
