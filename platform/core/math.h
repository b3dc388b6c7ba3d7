#pragma once
// Vector, rotation and colour types of the engine, and the angle conventions of the game:
// x right, y up, z away from the viewer (the camera looks along +z); Euler angles in degrees,
// applied about z, then x, then y; read back each in [0, 360).

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ink {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // w, x, y, z

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static Color FromHex(uint32_t rgba);  // 0xRRGGBBAA
  bool operator==(const Color&) const = default;
};

Color Lerp(const Color& a, const Color& b, float t);

// A rectangle of whole pixels of an image or a frame, from its top-left corner.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Euler angles (degrees) to a rotation: about z, then x, then y.
Quaternion EulerToQuaternion(const Vector3& degrees);
// The same angles back, each in [0, 360).
Vector3 QuaternionToEuler(const Quaternion& q);
// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);
// The rotation whose forward (+z) is `forward` and whose up lies in the plane of forward and `up`.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
Quaternion AngleAxis(float degrees, const Vector3& axis);
inline const Quaternion kIdentity{1, 0, 0, 0};

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

}  // namespace ink
