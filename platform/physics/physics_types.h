#pragma once
// Value types of the 2D physics: body kinds and constraints, surface materials, bounds, contacts
// and ray hits. 1 unit = 1 metre; angles in degrees unless a name says otherwise.

#include <array>
#include <cstdint>

#include "platform/core/math.h"

namespace ink {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

enum class RigidbodyType2D : uint8_t { Dynamic, Kinematic, Static };

enum class ForceMode2D : uint8_t {
  Force,    // applied over every physics step of the frame in which it was added
  Impulse,  // changes the velocity at once
};

// Flags for Rigidbody2D::constraints.
enum class RigidbodyConstraints2D : uint32_t {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezeRotation = 4,
  FreezePosition = 3,
  FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return RigidbodyConstraints2D(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return RigidbodyConstraints2D(uint32_t(a) & uint32_t(b));
}
constexpr bool HasFlag(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
  return (uint32_t(set) & uint32_t(flag)) == uint32_t(flag) && uint32_t(flag) != 0;
}

// Surface of a collider. Of two touching surfaces the friction is the geometric mean and the
// bounciness the larger one.
struct PhysicsMaterial2D {
  float friction = 0.4f;
  float bounciness = 0;
  bool operator==(const PhysicsMaterial2D&) const = default;
};

// An axis-aligned box in world units.
struct Bounds2D {
  Vector2 min{0, 0};
  Vector2 max{0, 0};

  Vector2 center() const { return (min + max) * 0.5f; }
  Vector2 size() const { return max - min; }
  Vector2 extents() const { return (max - min) * 0.5f; }
  bool Contains(const Vector2& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  bool Intersects(const Bounds2D& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
};

// One point of a contact, seen from the collider that receives the call.
struct ContactPoint2D {
  Vector2 point{0, 0};   // world position
  Vector2 normal{0, 0};  // unit, pointing from the other collider towards the receiving one
  float separation = 0;  // negative while the shapes overlap
};

// What OnCollisionEnter2D / OnCollisionExit2D receive. `collider` is the other collider,
// `otherCollider` the receiver's own; likewise `rigidbody` and `otherRigidbody`. The pointers are
// valid during the call only. An exit carries no contact points.
class Collision2D {
 public:
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Rigidbody2D* otherRigidbody = nullptr;
  // Velocity of the other body relative to the receiver's, at the first contact point.
  Vector2 relativeVelocity{0, 0};
  int contactCount = 0;
  std::array<ContactPoint2D, 2> contacts{};

  const ContactPoint2D& GetContact(int i) const { return contacts[i < 0 || i > 1 ? 0 : i]; }
  // The other side's object: its body's object when it has a body, else the collider's.
  GameObject& gameObject() const;
  Transform& transform() const;
};

// Result of a ray cast; false when nothing was hit. Pointers are valid until objects change.
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Vector2 point{0, 0};
  Vector2 normal{0, 0};
  float distance = 0;  // from the origin, in units
  float fraction = 0;  // distance / the cast's length
  explicit operator bool() const { return collider != nullptr; }
};

// Closest points of two colliders; `distance` is 0 while they overlap.
struct ColliderDistance2D {
  Vector2 pointA{0, 0};  // on the first collider
  Vector2 pointB{0, 0};  // on the second
  Vector2 normal{0, 0};  // from A to B
  float distance = 0;
  bool isValid = false;
  bool isOverlapped = false;
};

}  // namespace ink
