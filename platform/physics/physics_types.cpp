/*
 * Finds the object and transform behind a collision's other side; `collider` must be set whenever
 * `rigidbody` is null.
 */
#include "platform/physics/physics_types.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"

namespace ink {

GameObject& Collision2D::gameObject() const {
  return rigidbody ? rigidbody->gameObject() : collider->gameObject();
}

Transform& Collision2D::transform() const {
  return gameObject().transform();
}

}  // namespace ink
