/*
 * Turns Box2D's begin and end callbacks for fixtures into one Enter and one Exit event per pair of
 * colliders. BeginContact and EndContact find a pair by its two instance ids in a sorted list and
 * count its touching fixtures up and down; the first begin queues an Enter, the last end an Exit.
 * If the last end comes during a Quiet, the pair waits instead, and AfterStep, which has to run
 * after each world step, ends it unless a new contact has taken it up. The layer filter, the
 * surface speeds and the touching queries work beside this on the same colliders.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

namespace ink {
namespace {

Vector2 V(const b2Vec2& v) {
  return {v.x, v.y};
}

// Velocity of b's body relative to a's at a world point.
Vector2 RelativeVelocity(const b2Fixture& a, const b2Fixture& b, const b2Vec2& at) {
  return V(b.GetBody()->GetLinearVelocityFromWorldPoint(at) -
           a.GetBody()->GetLinearVelocityFromWorldPoint(at));
}

}  // namespace

std::vector<ContactTracker::Pair>::iterator ContactTracker::Find(uint64_t lo, uint64_t hi) {
  // Gives the first pair not below (lo, hi), which need not be the pair asked for: with (1,5) and
  // (2,3) stored, (1,7) lands on (2,3). Callers compare both ids before using it, and BeginContact
  // inserts at that spot, which keeps the list sorted.
  return std::lower_bound(pairs_.begin(), pairs_.end(), std::make_pair(lo, hi),
                          [](const Pair& p, const std::pair<uint64_t, uint64_t>& k) {
                            return p.lo < k.first || (p.lo == k.first && p.hi < k.second);
                          });
}

std::vector<ContactTracker::Pair>::const_iterator ContactTracker::Find(uint64_t lo,
                                                                       uint64_t hi) const {
  return const_cast<ContactTracker*>(this)->Find(lo, hi);
}

void ContactTracker::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider2D* a = Collider2D::FromFixture(fa);
  Collider2D* b = Collider2D::FromFixture(fb);
  if (!a || !b || a == b) return;
  const bool trigger = fa->IsSensor() || fb->IsSensor();
  // The fixtures can arrive in either order; sorting the ids gives one key for both.
  const uint64_t lo = std::min(a->instanceId(), b->instanceId());
  const uint64_t hi = std::max(a->instanceId(), b->instanceId());
  auto it = Find(lo, hi);
  if (it != pairs_.end() && it->lo == lo && it->hi == hi) {
    if (!it->waiting) {
      ++it->count;
      return;
    }
    // Rebuilt shapes touch again: the pair goes on unless it changed between trigger and solid.
    it->waiting = false;
    --waiting_;
    it->count = 1;
    if (it->trigger != trigger) {
      PushExit(it->a, it->b, it->trigger, Vector2(0));
      it->trigger = trigger;
      PushEnter(*contact, *a, *b, trigger);
    }
    return;
  }
  Pair pair;
  pair.lo = lo;
  pair.hi = hi;
  pair.count = 1;
  pair.trigger = trigger;
  // The stored a and b follow the id order, while the Enter below keeps the contact's own order,
  // because its normal runs from fixture A to fixture B.
  pair.a.Reset(a->instanceId() == lo ? a : b);
  pair.b.Reset(a->instanceId() == lo ? b : a);
  pairs_.insert(it, std::move(pair));
  PushEnter(*contact, *a, *b, trigger);
}

void ContactTracker::PreSolve(b2Contact* contact, const b2Manifold* /*oldManifold*/) {
  if (!carrySurfaces_) return;
  // A contact whose normal is within 45 degrees of straight up toward the collider carries it.
  constexpr float kStandsOn = 0.7071f;
  const Collider2D* a = Collider2D::FromFixture(contact->GetFixtureA());
  const Collider2D* b = Collider2D::FromFixture(contact->GetFixtureB());
  const float speedA = a ? a->surfaceSpeed : 0;
  const float speedB = b ? b->surfaceSpeed : 0;
  float speed = 0;
  if (speedA != 0 || speedB != 0) {
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    // The normal points from A to B, Box2D's tangent (n.y, -n.x) to the right of it. B standing on
    // A sees the normal pointing up and the tangent to the right; A standing on B sees both
    // reversed, and the relative speed along the tangent is then measured the other way round
    // too, so either way the speed to the right is the tangent speed.
    if (manifold.normal.y >= kStandsOn) speed += speedB;
    // A unit normal can pass only one of the two tests, so the speed is that of one collider or 0.
    if (-manifold.normal.y >= kStandsOn) speed += speedA;
  }
  // A contact that no longer qualifies gets 0 here, so an earlier speed does not linger.
  if (speed != contact->GetTangentSpeed()) contact->SetTangentSpeed(speed);
}

void ContactTracker::EndContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider2D* a = Collider2D::FromFixture(fa);
  Collider2D* b = Collider2D::FromFixture(fb);
  if (!a || !b || a == b) return;
  const uint64_t lo = std::min(a->instanceId(), b->instanceId());
  const uint64_t hi = std::max(a->instanceId(), b->instanceId());
  auto it = Find(lo, hi);
  // Ends without a counted pair are ignored. A waiting pair is already at 0 and must not be
  // counted down again.
  if (it == pairs_.end() || it->lo != lo || it->hi != hi || it->waiting) return;
  if (--it->count > 0) return;
  if (quiet_ > 0) {
    it->waiting = true;
    // AfterStep raises steps_ before it compares: a pair waiting since 7 lives through the next
    // step and ends when the counter reads 8.
    it->waitingSince = steps_;
    ++waiting_;
    return;
  }
  // Measured from lo to hi, because the exit carries the stored a and b. The place is the position
  // of fixture A's body.
  Vector2 rel = RelativeVelocity(a->instanceId() == lo ? *fa : *fb,
                                 a->instanceId() == lo ? *fb : *fa, fa->GetBody()->GetPosition());
  PushExit(it->a, it->b, it->trigger, rel);
  pairs_.erase(it);
}

bool ContactTracker::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  const Collider2D* a = Collider2D::FromFixture(fa);
  const Collider2D* b = Collider2D::FromFixture(fb);
  if (!a || !b) return b2ContactFilter::ShouldCollide(fa, fb);
  // Reading one row is enough because IgnoreLayerCollision writes both.
  return (masks_[a->layer_] >> b->layer_) & 1u;
}

void ContactTracker::AfterStep() {
  ++steps_;
  if (waiting_ == 0) return;
  // Squeezes the ended pairs out in place: r reads, w writes, and the survivors keep the sorted
  // order that Find needs.
  size_t w = 0;
  for (size_t r = 0; r < pairs_.size(); ++r) {
    Pair& p = pairs_[r];
    if (p.waiting && p.waitingSince < steps_) {
      PushExit(p.a, p.b, p.trigger, Vector2(0));
      --waiting_;
      continue;
    }
    if (w != r) pairs_[w] = std::move(p);
    ++w;
  }
  pairs_.resize(w);
}

bool ContactTracker::IsTouching(const Collider2D& a, const Collider2D& b) const {
  // The fixtures of merged shapes carry their composite, so pairs are looked up by the ids of the
  // Reporter() colliders. A waiting pair still counts as touching.
  const uint64_t ia = a.Reporter().instanceId(), ib = b.Reporter().instanceId();
  const uint64_t lo = std::min(ia, ib), hi = std::max(ia, ib);
  auto it = Find(lo, hi);
  return it != pairs_.end() && it->lo == lo && it->hi == hi;
}

bool ContactTracker::IsTouchingLayers(const Collider2D& c, uint32_t layerMask) const {
  const uint64_t id = c.Reporter().instanceId();
  for (const Pair& p : pairs_) {
    // The id can be either half of a key, so the sort order does not help and the whole list is
    // walked.
    if (p.lo != id && p.hi != id) continue;
    const Collider2D* other = (p.lo == id ? p.b : p.a).get();
    if (other && ((layerMask >> other->layer_) & 1u)) return true;
  }
  return false;
}

void ContactTracker::PushEnter(b2Contact& contact, Collider2D& a, Collider2D& b, bool trigger) {
  ContactEvent& e = events_.emplace_back();
  e.type = ContactEvent::Type::Enter;
  e.trigger = trigger;
  e.a.Reset(&a);
  e.b.Reset(&b);
  b2Fixture& fa = *contact.GetFixtureA();
  b2Fixture& fb = *contact.GetFixtureB();
  // A sensor contact has no points, so a trigger measures the velocity at the centre of mass of
  // fixture A's body; a solid contact uses its first point instead.
  b2Vec2 at = fa.GetBody()->GetWorldCenter();
  if (!trigger) {
    b2WorldManifold wm;
    contact.GetWorldManifold(&wm);
    e.pointCount = contact.GetManifold()->pointCount;
    for (int i = 0; i < e.pointCount; ++i) {
      e.points[i] = V(wm.points[i]);
      e.separations[i] = wm.separations[i];
    }
    e.normal = V(wm.normal);
    if (e.pointCount > 0) at = wm.points[0];
  }
  e.relativeVelocity = RelativeVelocity(fa, fb, at);
}

void ContactTracker::PushExit(const Ref<Collider2D>& a, const Ref<Collider2D>& b, bool trigger,
                              const Vector2& relativeVelocity) {
  ContactEvent& e = events_.emplace_back();
  e.type = ContactEvent::Type::Exit;
  e.trigger = trigger;
  e.a = a;
  e.b = b;
  e.relativeVelocity = relativeVelocity;
}

}  // namespace ink
