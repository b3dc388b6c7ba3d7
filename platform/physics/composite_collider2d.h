#pragma once
// CompositeCollider2D: one collider made of the shapes of the colliders (on its own object and
// below) that have usedByComposite set and belong to the Rigidbody2D on its object.
//
// It needs a Rigidbody2D on the same object (a warning is logged while there is none; it then has
// no shapes). The pieces keep their own geometry (boxes stay boxes) and take the composite's
// trigger flag, material, density, offset and layer; contacts and queries report the composite.
// The geometry is rebuilt before the next step or query whenever a member joins, leaves, changes
// or moves relative to the body, or at once with GenerateGeometry().

#include <vector>

#include "platform/physics/collider2d.h"

namespace ink {

class CompositeCollider2D : public Collider2D {
  INK_COMPONENT(CompositeCollider2D, Collider2D)

 public:
  // Rebuilds the pieces now.
  void GenerateGeometry();
  // The merged colliders, in the order they joined.
  const std::vector<Collider2D*>& members() const { return members_; }
  // The member each fixture was made from (parallel to fixtures()).
  const std::vector<Collider2D*>& fixtureSources() const { return sources_; }

 protected:
  void BuildShapes(const ShapeFrame& frame, ShapeList& out) const override;
  bool TakeShapeChange() override { return false; }

 private:
  friend class Physics2D;

  std::vector<Collider2D*> members_;
  std::vector<Collider2D*> sources_;
  bool dirty_ = false;
  bool warnedNoBody_ = false;
};

}  // namespace ink
