#include "platform/physics/composite_collider2d.h"

#include "platform/physics/physics2d.h"

namespace ink {

void CompositeCollider2D::GenerateGeometry() {
  if (physics_) physics_->Regenerate(*this);
}

// The pieces come from the members; the world builds them (see Physics2D::BuildFixtures).
void CompositeCollider2D::BuildShapes(const ShapeFrame&, ShapeList&) const {}

}  // namespace ink
