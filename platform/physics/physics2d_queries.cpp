// Physics2D queries: rays, circles and points against the colliders of the world.

#include <algorithm>
#include <cmath>
#include <string>

#include <box2d/box2d.h>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/physics_math.h"

namespace ink {
namespace {

// Casts longer than this are cut to it ("infinite" rays); a hit this far off is measured again
// over a short segment so it keeps its precision.
constexpr float kLongestRay = 1e5f;
constexpr float kRemeasureBeyond = 100;

// Which fixtures a query sees: by the layer of the collider's object, trigger or not, and not
// one of the colliders the ray started in (when those are skipped).
struct QueryFilter {
  // Bit n lets in colliders on layer n.
  uint32_t layerMask;
  bool hitTriggers;
  // Borrowed, not copied: the list must stay alive and unchanged while a query runs with this
  // filter.
  const std::vector<Collider2D*>* skip = nullptr;

  // Gives the collider to report for a fixture, or null when the query must not see it. Fixtures
  // that belong to no collider, such as ones made directly on the world, are passed over.
  Collider2D* Accept(const b2Fixture* f) const {
    Collider2D* c = Collider2D::FromFixture(f);
    if (!c) return nullptr;
    int layer = c->gameObject().layer();
    // The layer is used as a shift count below, and shifting by a negative or too large count is
    // undefined, so an out-of-range layer counts as the default one.
    if (layer < 0 || layer >= LayerTable::kCount) layer = LayerTable::kDefault;
    // For layer 5, a mask of 0x20 shifted down gives 1 and passes, while 0x1f gives 0 and is
    // refused.
    if (((layerMask >> layer) & 1u) == 0) return nullptr;
    if (f->IsSensor() && !hitTriggers) return nullptr;
    if (skip && std::find(skip->begin(), skip->end(), c) != skip->end()) return nullptr;
    return c;
  }
};

// Colliders with a fixture containing a point, each once.
class ContainingPoint final : public b2QueryCallback {
 public:
  ContainingPoint(const QueryFilter& filter, const b2Vec2& p, std::vector<Collider2D*>& out)
      : filter_(filter), p_(p), out_(out) {}
  // Box2D calls this for fixtures whose broad-phase box meets the query box, which is looser than
  // the shape, so the exact test is made here. Edge and chain shapes have no interior in Box2D and
  // never contain a point.
  bool ReportFixture(b2Fixture* f) override {
    Collider2D* c = filter_.Accept(f);
    if (c && f->TestPoint(p_) && std::find(out_.begin(), out_.end(), c) == out_.end())
      out_.push_back(c);
    // False would end the whole query at this fixture.
    return true;
  }

 private:
  const QueryFilter& filter_;
  b2Vec2 p_;
  std::vector<Collider2D*>& out_;
};

// Every collider (passing the filter) that contains the point, into `out` (cleared first).
void CollidersContaining(b2World& world, const QueryFilter& filter, const b2Vec2& p,
                         std::vector<Collider2D*>& out) {
  out.clear();
  ContainingPoint containing(filter, p, out);
  b2AABB box;
  // A box of no size is enough, since the tree returns every fixture box that touches it.
  box.lowerBound = box.upperBound = p;
  world.QueryAABB(&containing, box);
}

// Colliders with a fixture overlapping a circle, each once.
class OverlappingCircle final : public b2QueryCallback {
 public:
  OverlappingCircle(const QueryFilter& filter, const b2CircleShape& circle,
                    std::vector<Collider2D*>& out)
      : filter_(filter), circle_(circle), out_(out) {}
  bool ReportFixture(b2Fixture* f) override {
    Collider2D* c = filter_.Accept(f);
    // A collider may own several fixtures; once it is listed, the costlier shape test is skipped
    // for the rest.
    if (!c || std::find(out_.begin(), out_.end(), c) != out_.end()) return true;
    // The circle's centre is already in world coordinates, so it takes no transform; the fixture's
    // shape is local to its body and takes the body's.
    b2Transform identity;
    identity.SetIdentity();
    // A chain shape has one child per edge, the other shapes have one; the first child that
    // overlaps settles it.
    for (int child = 0; child < f->GetShape()->GetChildCount(); ++child)
      if (b2TestOverlap(&circle_, 0, f->GetShape(), child, identity,
                        f->GetBody()->GetTransform())) {
        out_.push_back(c);
        break;
      }
    return true;
  }

 private:
  const QueryFilter& filter_;
  const b2CircleShape& circle_;
  std::vector<Collider2D*>& out_;
};

// Finds the nearest accepted fixture. Box2D reports fixtures in tree order, not by distance, so
// the value returned for each hit shortens the ray and later reports can only be as near or
// nearer.
class ClosestHit final : public b2RayCastCallback {
 public:
  explicit ClosestHit(const QueryFilter& filter) : filter_(filter) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    Collider2D* c = filter_.Accept(f);
    if (!c) return -1;  // not seen: the ray goes on unchanged
    // The parameter hides the member, hence this->. If the best is id 7 at 0.25, id 9 at 0.25 is
    // turned away and id 3 at 0.25 replaces it, so the result does not depend on the order of
    // reports.
    if (collider && fraction == this->fraction && c->instanceId() > collider->instanceId())
      return fraction;  // a tie keeps the older collider
    collider = c;
    fixture = f;
    this->point = point;
    this->normal = normal;
    this->fraction = fraction;
    return fraction;  // only nearer fixtures from now on
  }

  // Null means nothing was hit; point and normal are not set until then.
  Collider2D* collider = nullptr;
  b2Fixture* fixture = nullptr;
  b2Vec2 point, normal;
  float fraction = 1;

 private:
  const QueryFilter& filter_;
};

// Gathers one hit per collider, the nearest of its fixtures, in the order Box2D reports them; the
// caller must sort. The length given must be that of the segment cast, as it turns fractions into
// distances.
class AllHits final : public b2RayCastCallback {
 public:
  AllHits(const QueryFilter& filter, std::vector<RaycastHit2D>& out, float length)
      : filter_(filter), out_(out), length_(length) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    Collider2D* c = filter_.Accept(f);
    if (!c) return -1;
    auto it = std::find_if(out_.begin(), out_.end(),
                           [&](const RaycastHit2D& h) { return h.collider == c; });
    // A collider met at 0.6 and then at 0.2 has its entry overwritten with 0.2; met the other way
    // round, the first entry stays.
    if (it != out_.end() && it->fraction <= fraction) return 1;
    RaycastHit2D& hit = it != out_.end() ? *it : out_.emplace_back();
    hit.collider = c;
    hit.rigidbody = c->attachedRigidbody();
    hit.point = V(point);
    hit.normal = V(normal);
    hit.fraction = fraction;
    hit.distance = fraction * length_;
    return 1;  // every fixture along the ray
  }

 private:
  const QueryFilter& filter_;
  std::vector<RaycastHit2D>& out_;
  float length_;
};

// Orders by instance id, which no two colliders share, so sorting with it leaves no ties to
// chance.
bool Older(const Collider2D* a, const Collider2D* b) {
  return a->instanceId() < b->instanceId();
}

}  // namespace

// The shared start of the ray queries: checks the input, then brings the world up to date. On
// false the world was not touched and the caller returns an empty result.
bool Physics2D::QueryReady(const char* query, const Vector2& origin, const Vector2& direction,
                           float distance) {
  // An infinite distance is allowed. NaN needs its own test because it compares false with 0, and
  // a zero direction would turn into NaN when normalized.
  if (!Finite(origin) || !Finite(direction) || std::isnan(distance) || distance < 0 ||
      glm::dot(direction, direction) == 0) {
    Log::Error(std::string("Physics2D.") + query + ": needs a finite origin, a non-zero direction" +
               " and a distance of at least 0; got origin (" + std::to_string(origin.x) + ", " +
               std::to_string(origin.y) + "), direction (" + std::to_string(direction.x) + ", " +
               std::to_string(direction.y) + "), distance " + std::to_string(distance));
    return false;
  }
  if (autoSyncTransforms) SyncTransforms();
  FlushComposites();
  return true;
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance,
                                uint32_t layerMask) {
  if (!QueryReady("Raycast", origin, direction, distance)) return {};
  const Vector2 dir = glm::normalize(direction);
  QueryFilter filter{layerMask, queriesHitTriggers};

  // Colliders the ray starts in: hit at once, or passed over entirely.
  CollidersContaining(*world_, filter, B(origin), inside_);
  if (queriesStartInColliders && !inside_.empty()) {
    // With several colliders around the origin the oldest wins, whatever order the tree gave them
    // in.
    Collider2D* c = *std::min_element(inside_.begin(), inside_.end(), Older);
    return RaycastHit2D{c, c->attachedRigidbody(), origin, -dir, 0, 0};
  }
  // The list has entries here only when queriesStartInColliders is off. Skipping goes by collider,
  // so another fixture of the same collider further along is not hit either.
  filter.skip = &inside_;

  const float length = std::min(distance, kLongestRay);
  // A distance of 0 still finds colliders around the origin above, but Box2D asserts on a ray of
  // no length.
  if (length <= 0) return {};
  const b2Vec2 from = B(origin), to = B(origin + dir * length);
  ClosestHit closest(filter);
  world_->RayCast(&closest, from, to);
  if (!closest.collider) return {};
  RaycastHit2D hit{closest.collider,          closest.collider->attachedRigidbody(),
                   V(closest.point),          V(closest.normal),
                   closest.fraction * length, closest.fraction};
  // A hit 500 away on a ray of 1e5 has a fraction near 0.005, where a small error is multiplied by
  // 1e5. Cast again over 501 units the fraction is about 0.998 and the error is scaled by 501
  // only. The extra unit keeps the surface within the segment if the first distance came out
  // short. When the second cast misses, the first result stands.
  if (hit.distance > kRemeasureBeyond) {
    b2RayCastInput in{from, B(origin + dir * (hit.distance + 1)), 1};
    b2RayCastOutput out;
    if (closest.fixture->RayCast(&out, in, 0)) {
      hit.distance = out.fraction * (hit.distance + 1);
      hit.point = origin + dir * hit.distance;
      hit.normal = V(out.normal);
      // Back to a share of the full cast: 500 of 1e5 is 0.005.
      hit.fraction = hit.distance / length;
    }
  }
  return hit;
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(const Vector2& origin, const Vector2& direction,
                                                float distance, uint32_t layerMask) {
  std::vector<RaycastHit2D> out;
  RaycastNonAlloc(origin, direction, out, distance, layerMask);
  return out;
}

int Physics2D::RaycastNonAlloc(const Vector2& origin, const Vector2& direction,
                               std::vector<RaycastHit2D>& results, float distance,
                               uint32_t layerMask) {
  // Cleared before the input is checked, so a refused query leaves no old hits behind.
  results.clear();
  if (!QueryReady("RaycastAll", origin, direction, distance)) return 0;
  const Vector2 dir = glm::normalize(direction);
  QueryFilter filter{layerMask, queriesHitTriggers};

  CollidersContaining(*world_, filter, B(origin), inside_);
  if (queriesStartInColliders) {
    for (Collider2D* c : inside_)
      results.push_back({c, c->attachedRigidbody(), origin, -dir, 0, 0});
  }
  filter.skip = &inside_;  // already in, or passed over

  const float length = std::min(distance, kLongestRay);
  if (length > 0) {
    AllHits all(filter, results, length);
    world_->RayCast(&all, B(origin), B(origin + dir * length));
  }
  // Colliders around the origin have distance 0 and so come first; equal distances are ordered by
  // age.
  std::sort(results.begin(), results.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return Older(a.collider, b.collider);
  });
  return static_cast<int>(results.size());
}

// Leaves its result in inside_, which the next query overwrites. The list is emptied before the
// checks, so callers may ignore the returned bool and find it empty after bad input.
bool Physics2D::CollectCircle(const Vector2& point, float radius, uint32_t layerMask) {
  inside_.clear();
  if (!Finite(point) || !std::isfinite(radius) || radius < 0) {
    Log::Error("Physics2D.OverlapCircle: needs a finite point and a radius of at least 0; got (" +
               std::to_string(point.x) + ", " + std::to_string(point.y) + ") and " +
               std::to_string(radius));
    return false;
  }
  if (autoSyncTransforms) SyncTransforms();
  FlushComposites();
  QueryFilter filter{layerMask, queriesHitTriggers};
  b2CircleShape circle;
  circle.m_p = B(point);
  circle.m_radius = radius;
  OverlappingCircle overlapping(filter, circle, inside_);
  b2AABB box;
  // The box only picks candidates: centre (2, 3) and radius 0.5 give (1.5, 2.5) to (2.5, 3.5). A
  // shape in a corner of it, outside the circle, is refused by the callback.
  box.lowerBound = B(point - Vector2(radius));
  box.upperBound = B(point + Vector2(radius));
  world_->QueryAABB(&overlapping, box);
  // The single-result query takes the front, so the oldest must come first.
  std::sort(inside_.begin(), inside_.end(), Older);
  return true;
}

bool Physics2D::CollectPoint(const Vector2& point, uint32_t layerMask) {
  inside_.clear();
  if (!Finite(point)) {
    Log::Error("Physics2D.OverlapPoint: the point (" + std::to_string(point.x) + ", " +
               std::to_string(point.y) + ") is not finite");
    return false;
  }
  if (autoSyncTransforms) SyncTransforms();
  FlushComposites();
  QueryFilter filter{layerMask, queriesHitTriggers};
  CollidersContaining(*world_, filter, B(point), inside_);
  std::sort(inside_.begin(), inside_.end(), Older);
  return true;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(const Vector2& point, float radius,
                                                     uint32_t layerMask) {
  CollectCircle(point, radius, layerMask);
  // Returns a copy, as the member is reused by later queries.
  return inside_;
}

int Physics2D::OverlapCircleNonAlloc(const Vector2& point, float radius,
                                     std::vector<Collider2D*>& results, uint32_t layerMask) {
  CollectCircle(point, radius, layerMask);
  results.assign(inside_.begin(), inside_.end());
  return static_cast<int>(results.size());
}

Collider2D* Physics2D::OverlapCircle(const Vector2& point, float radius, uint32_t layerMask) {
  CollectCircle(point, radius, layerMask);
  return inside_.empty() ? nullptr : inside_.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(const Vector2& point, uint32_t layerMask) {
  CollectPoint(point, layerMask);
  return inside_;
}

Collider2D* Physics2D::OverlapPoint(const Vector2& point, uint32_t layerMask) {
  CollectPoint(point, layerMask);
  return inside_.empty() ? nullptr : inside_.front();
}

// Tests the registered colliders one by one instead of asking the Box2D tree, because each may lie
// on its own z plane and so is met at a different x and y.
RaycastHit2D Physics2D::GetRayIntersection(const Vector3& origin, const Vector3& direction,
                                           float distance, uint32_t layerMask) {
  if (!Finite(origin) || !Finite(direction) || std::isnan(distance) || distance < 0 ||
      glm::dot(direction, direction) == 0) {
    Log::Error(
        "Physics2D.GetRayIntersection: needs a finite origin, a non-zero direction and a "
        "distance of at least 0");
    return {};
  }
  if (autoSyncTransforms) SyncTransforms();
  FlushComposites();
  const Vector3 dir = glm::normalize(direction);
  // A ray this close to parallel would divide by almost zero below.
  if (std::abs(dir.z) < 1e-6f) return {};
  QueryFilter filter{layerMask, queriesHitTriggers};
  RaycastHit2D best;
  float bestT = kInfinity;
  for (Collider2D* c : colliders_) {
    // Removed colliders leave null slots in the list.
    if (!c || c->fixtures_.empty()) continue;
    // The direction has length 1, so t is a distance along the ray. From z -8 with direction (0.6,
    // 0, 0.8) to a plane at z 0, t is 8 / 0.8 = 10 and the cut lies 6 along x from the origin.
    const float t = (c->transform().position().z - origin.z) / dir.z;
    // Planes behind the origin, out of reach or no nearer than the best are dropped before any
    // shape test. On equal t the collider registered first stays.
    if (t < 0 || t > distance || t >= bestT) continue;
    const Vector2 p = Vector2(origin) + Vector2(dir) * t;
    for (const b2Fixture* f : c->fixtures_) {
      if (!filter.Accept(f) || !f->TestPoint(B(p))) continue;
      bestT = t;
      // The normal is the ray's reverse flattened to x and y; a ray straight along z has none, so
      // zero is given instead of dividing by 0.
      const Vector2 back = Vector2(-dir);
      const float len = glm::length(back);
      best = RaycastHit2D{c, c->attachedRigidbody(),
                          p, len > 0 ? back / len : Vector2(0),
                          t, std::isfinite(distance) ? t / distance : 0};
      // The collider's other fixtures share its plane and could not be nearer.
      break;
    }
  }
  return best;
}

}  // namespace ink
