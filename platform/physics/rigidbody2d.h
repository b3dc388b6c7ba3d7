#pragma once
// Rigidbody2D: puts its object under the 2D physics. The body carries the colliders on its object
// and below it (down to the next Rigidbody2D), follows its transform when game code moves it, and
// writes its position (x, y) and z rotation back after each frame's steps.
//
// The fields below are the saved settings. Written at run time they take effect before the next
// step or the next call on this body, whichever comes first.
//
// Mass: with useAutoMass the mass is the colliders' area times their density; without it the body
// has exactly `mass`, spread like the shapes (the centre of mass stays where the shapes put it).
// Constraints: FreezeRotation is native; FreezePositionX / Y are held by the world: the locked
// velocity component is zeroed before and after every step and the locked coordinate (taken when
// the lock is set, or when the body is placed) is restored after it.
// Forces added during a frame act on every physics step of that frame.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_types.h"

class b2Body;

namespace ink {

class Collider2D;
class Physics2D;

class Rigidbody2D : public Component {
  INK_COMPONENT(Rigidbody2D, Component)

 public:
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float mass = 1;
  bool useAutoMass = false;
  float gravityScale = 1;
  float drag = 0;  // linear damping
  float angularDrag = 0.05f;
  RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;
  bool simulated = true;

  ~Rigidbody2D() override;

  bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
  void SetIsKinematic(bool on) {
    bodyType = on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic;
  }

  Vector2 velocity() const;
  void SetVelocity(const Vector2& v);
  float angularVelocity() const;  // degrees per second, counter-clockwise
  void SetAngularVelocity(float degreesPerSecond);

  // The body's pose (its object's origin); setting it moves the body and its transform at once.
  Vector2 position() const;
  void SetPosition(const Vector2& p);
  float rotation() const;  // degrees, not wrapped
  void SetRotation(float degrees);
  // Reaches the pose during the next physics step, pushing what is in the way (lifts, doors).
  void MovePosition(const Vector2& p);
  void MoveRotation(float degrees);

  void AddForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(const Vector2& force, const Vector2& worldPoint,
                          ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  // The mass the body has now (the set one, or the computed one with useAutoMass).
  float currentMass() const;
  float inertia() const;
  Vector2 centerOfMass() const;  // local, relative to the object's origin
  Vector2 worldCenterOfMass() const;

  void Sleep();
  void WakeUp();
  bool IsAwake() const;
  bool IsSleeping() const { return !IsAwake(); }

  bool IsTouching(const Collider2D& collider) const;
  const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }

  // The Box2D body while the component is enabled in a world with Physics2D (joints use it).
  b2Body* body() const { return body_; }
  // The component a Box2D body was made for; null for the static bodies of lone colliders.
  static Rigidbody2D* FromBody(const b2Body* body);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics2D;

  struct Settings {
    RigidbodyType2D bodyType;
    float mass;
    bool useAutoMass;
    float gravityScale;
    float drag;
    float angularDrag;
    RigidbodyConstraints2D constraints;
    bool simulated;
    bool operator==(const Settings&) const = default;
  };
  Settings Current() const {
    return {bodyType, mass, useAutoMass, gravityScale, drag, angularDrag, constraints, simulated};
  }
  // Applies setting changes; true while the body exists.
  bool Sync() const;

  Physics2D* physics_ = nullptr;  // set while registered with the world
  size_t index_ = 0;
  b2Body* body_ = nullptr;
  std::vector<Collider2D*> colliders_;
  Settings applied_{};
  // The transform pose last written or seen, to tell when game code moved it, and the
  // transform's placement stamp it was taken at (kNoStamp: compare the pose itself).
  Vector3 lastPosition_{0, 0, 0};
  Quaternion lastRotation_{1, 0, 0, 0};
  uint64_t seenStamp_ = Transform::kNoStamp;
  // The body pose last written to the transform.
  Vector2 lastBodyPosition_{0, 0};
  float lastBodyAngle_ = 0;
  Vector2 locked_{0, 0};  // coordinates held by FreezePositionX / Y
  // MovePosition / MoveRotation targets for the next step, and the velocities to restore after.
  bool moving_ = false, turning_ = false;
  Vector2 moveTarget_{0, 0};
  float turnTarget_ = 0;  // radians
  Vector2 heldVelocity_{0, 0};
  float heldAngularVelocity_ = 0;
  // Velocities set before the body exists.
  Vector2 velocity_{0, 0};
  float angularVelocity_ = 0;
};

}  // namespace ink
