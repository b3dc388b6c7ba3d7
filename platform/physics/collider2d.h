#pragma once
// Collider2D: the base of the 2D shapes that take part in the physics.
//
// A collider belongs to the nearest enabled Rigidbody2D on its object or above it; without one
// it is fixed in place on a static body of its own at its object. Its shapes follow its object's
// transform relative to that body, including the lossy x/y scale. Enabling the collider adds its
// shapes to the world at once, disabling or destroying it removes them.
// With usedByComposite set, and a CompositeCollider2D on the object of its body, its shapes become
// part of that composite instead (contacts and queries then report the composite).
//
// The fields below are the saved settings. Written at run time they take effect before the next
// physics step (or Physics2D::SyncTransforms); a change of material or density keeps contacts,
// a change of shape rebuilds the shapes without reporting the contacts as ending.

#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_types.h"

class b2Body;
class b2Fixture;

namespace ink {

class CompositeCollider2D;
class Physics2D;
class Rigidbody2D;
class ShapeList;
struct ShapeFrame;

class Collider2D : public Component {
  INK_COMPONENT(Collider2D, Component)

 public:
  bool isTrigger = false;
  Vector2 offset{0, 0};  // in the object's local space
  float density = 1;     // mass per square unit, used by bodies with useAutoMass
  PhysicsMaterial2D sharedMaterial;
  bool usedByComposite = false;
  // Set at run time, not saved: feet or a tread. Friction then carries the collider over what it
  // stands on (a contact whose normal is within 45 degrees of straight up toward it) at this speed
  // along the surface, positive to the right, instead of holding it still there.
  float surfaceSpeed = 0;

  ~Collider2D() override;

  Rigidbody2D* attachedRigidbody() const { return attached_; }
  // The composite this collider's shapes are merged into, if any.
  CompositeCollider2D* composite() const { return composite_; }
  // World box around the shapes; empty (all zero) while the collider has none.
  Bounds2D bounds() const;
  bool OverlapPoint(const Vector2& point) const;
  bool IsTouching(const Collider2D& other) const;
  bool IsTouchingLayers(uint32_t layerMask = 0xffffffffu) const;
  // Closest points to another collider; invalid when either has no shapes.
  ColliderDistance2D Distance(const Collider2D& other) const;
  // Box2D fixtures currently made for this collider (merged colliders have none of their own).
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
  int shapeCount() const;

  // The collider a fixture was made for; null for fixtures the physics did not make.
  static Collider2D* FromFixture(const b2Fixture* fixture);

  void OnEnable() override;
  void OnDisable() override;
  // Moved under another body (or out from under one): carried by the nearest body from now on.
  void OnTransformParentChanged() override;

 protected:
  // Appends the shapes of the local geometry, mapped into the body frame by `frame` (which
  // already includes the offset). Logs with ShapeError what it has to leave out.
  virtual void BuildShapes(const ShapeFrame& frame, ShapeList& out) const = 0;
  // True when the shape settings differ from those of the last build; remembers the new ones.
  virtual bool TakeShapeChange() = 0;
  // "BoxCollider2D on 'Level/Box': <what>" as an error line.
  void ShapeError(std::string_view what) const;

 private:
  friend class Physics2D;
  friend class ContactTracker;
  friend class CompositeCollider2D;

  struct Common {
    bool isTrigger;
    Vector2 offset;
    float density;
    PhysicsMaterial2D material;
    bool usedByComposite;
    bool operator==(const Common&) const = default;
  };
  Common CurrentCommon() const {
    return {isTrigger, offset, density, sharedMaterial, usedByComposite};
  }
  // The collider that reports contacts for this one: its composite or itself.
  const Collider2D& Reporter() const;
  b2Body* Body() const;
  template <class F>
  void ForEachFixture(F&& f) const;

  Physics2D* physics_ = nullptr;  // set while registered with the world
  CompositeCollider2D* asComposite_ = nullptr;
  size_t index_ = 0;
  Rigidbody2D* attached_ = nullptr;
  b2Body* host_ = nullptr;  // own static body when no Rigidbody2D carries it
  CompositeCollider2D* composite_ = nullptr;
  std::vector<b2Fixture*> fixtures_;
  // What the current shapes were built from.
  Common applied_{};
  int layer_ = 0;      // the object's layer the fixtures filter with
  int seenLayer_ = 0;  // the object's layer as last read, valid or not
  Vector3 appliedScale_{1, 1, 1};
  glm::mat4 appliedChain_{1};
  // The change stamps the two above were last found current at: the local changes of the
  // transforms from this object up to its body's object (not included), and the world scale
  // stamp of the body's object. Not `placed` while they need comparing.
  struct Placement {
    uint64_t chain = 0, scale = 0;
    bool operator==(const Placement&) const = default;
  };
  Placement placedAt_;
  bool placed_ = false;
  Vector3 hostPosition_{0, 0, 0};
  Quaternion hostRotation_{1, 0, 0, 0};
  uint64_t hostStamp_ =
      Transform::kNoStamp;  // the transform's placement stamp hostPosition_ was read at
};

}  // namespace ink
