/*
 * Ties a collider's registration with the physics world to its life as a component, and answers
 * geometric queries from its Box2D fixtures. A non-null physics_ means the collider is registered,
 * and the lifecycle methods test it before they add, remove or reattach. Shape queries go through
 * ForEachFixture, which hides whether the fixtures are the collider's own or its share of a
 * composite's.
 */
#include "platform/physics/collider2d.h"

#include <algorithm>
#include <string>

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/composite_collider2d.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/physics_math.h"
#include "platform/physics/rigidbody2d.h"

namespace ink {

Collider2D::~Collider2D() {
  if (physics_) physics_->RemoveCollider(*this);
}

void Collider2D::OnEnable() {
  // Already registered, so enabling again must not add it twice.
  if (physics_) return;
  if (Physics2D* physics = engine().GetSystem<Physics2D>()) physics->AddCollider(*this);
}

void Collider2D::OnDisable() {
  if (physics_) physics_->RemoveCollider(*this);
}

void Collider2D::OnTransformParentChanged() {
  if (physics_) physics_->Reattach(*this);
}

// The fixture's user data holds the collider's address as an integer; zero comes back as null.
Collider2D* Collider2D::FromFixture(const b2Fixture* fixture) {
  if (!fixture) return nullptr;
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

const Collider2D& Collider2D::Reporter() const {
  return composite_ ? *composite_ : *this;
}

b2Body* Collider2D::Body() const {
  if (attached_) return attached_->body();
  return host_;
}

// Flushes the composites before reading composite_, so queries see merged shapes up to date. A
// merged collider has no fixtures of its own: entry i of the composite's sources names the
// collider behind its fixture i.
template <class F>
void Collider2D::ForEachFixture(F&& f) const {
  if (physics_) physics_->FlushComposites();
  if (!composite_) {
    for (const b2Fixture* fixture : fixtures_) f(*fixture);
    return;
  }
  const auto& sources = composite_->fixtureSources();
  for (size_t i = 0; i < sources.size() && i < composite_->fixtures_.size(); ++i)
    if (sources[i] == this) f(*composite_->fixtures_[i]);
}

int Collider2D::shapeCount() const {
  int n = 0;
  ForEachFixture([&](const b2Fixture&) { ++n; });
  return n;
}

Bounds2D Collider2D::bounds() const {
  Bounds2D b;
  bool any = false;
  ForEachFixture([&](const b2Fixture& f) {
    const b2Shape& shape = *f.GetShape();
    for (int child = 0; child < shape.GetChildCount(); ++child) {
      b2AABB box;
      shape.ComputeAABB(&box, f.GetBody()->GetTransform(), child);
      const Vector2 lo = V(box.lowerBound), hi = V(box.upperBound);
      // The first box is taken as it is. Joining it to the default zero box would stretch a shape
      // at (5, 5) back to the origin.
      b.min = any ? glm::min(b.min, lo) : lo;
      b.max = any ? glm::max(b.max, hi) : hi;
      any = true;
    }
  });
  return b;
}

bool Collider2D::OverlapPoint(const Vector2& point) const {
  if (!Finite(point)) return false;
  bool inside = false;
  ForEachFixture([&](const b2Fixture& f) { inside = inside || f.TestPoint(B(point)); });
  return inside;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
  return physics_ && other.physics_ && physics_->contacts_->IsTouching(*this, other);
}

bool Collider2D::IsTouchingLayers(uint32_t layerMask) const {
  return physics_ && physics_->contacts_->IsTouchingLayers(*this, layerMask);
}

// Tries every pair of fixtures and keeps the closest; the first pair is taken whatever its
// distance. With no fixtures on either side the result stays invalid.
ColliderDistance2D Collider2D::Distance(const Collider2D& other) const {
  ColliderDistance2D best;
  ForEachFixture([&](const b2Fixture& fa) {
    other.ForEachFixture([&](const b2Fixture& fb) {
      b2DistanceInput in;
      in.proxyA.Set(fa.GetShape(), 0);
      in.proxyB.Set(fb.GetShape(), 0);
      in.transformA = fa.GetBody()->GetTransform();
      in.transformB = fb.GetBody()->GetTransform();
      in.useRadii = true;
      b2SimplexCache cache;
      // b2Distance reads the cache as a starting guess, so it must be marked empty for each new
      // pair.
      cache.count = 0;
      b2DistanceOutput out;
      b2Distance(&out, &cache, &in);
      if (best.isValid && out.distance >= best.distance) return;
      best.isValid = true;
      best.distance = out.distance;
      best.pointA = V(out.pointA);
      best.pointB = V(out.pointB);
      const Vector2 d = best.pointB - best.pointA;
      // Points from this collider toward the other. Coinciding points give zero, since normalizing
      // a zero vector would yield NaN.
      best.normal = glm::dot(d, d) > 0 ? glm::normalize(d) : Vector2(0);
      best.isOverlapped = out.distance <= 0;
    });
  });
  return best;
}

void Collider2D::ShapeError(std::string_view what) const {
  Log::Error(std::string(TypeName()) + " on '" + gameObject().Path() + "': " + std::string(what));
}

}  // namespace ink
