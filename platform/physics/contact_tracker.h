#pragma once
// The contact side of the 2D world: Box2D's filter (the layer collision matrix) and listener.
//
// Box2D reports begin and end per pair of fixtures; a collider may have several (a composite, a
// split polygon), so the tracker counts touching fixture pairs per collider pair and reports a
// pair's enter when its first contact begins and its exit when its last one ends. The events wait
// in order until the world delivers them after its steps.
//
// Colliders with a surface speed (walking feet) set the tangent speed of the contacts they stand
// on, so friction carries them along instead of braking them.
//
// While shapes are being rebuilt (Quiet), an ending contact does not end its pair at once: the
// pair waits one step, and if the new shapes touch again in that step nothing is reported.

#include <array>
#include <cstdint>
#include <vector>

#include <box2d/b2_world_callbacks.h>

#include "platform/core/ref.h"
#include "platform/physics/collider2d.h"

namespace ink {

struct ContactEvent {
  enum class Type : uint8_t { Enter, Exit };
  Type type = Type::Enter;
  bool trigger = false;
  Ref<Collider2D> a, b;
  // Seen from a: the normal points from a to b, the velocity is b's relative to a's.
  int pointCount = 0;
  std::array<Vector2, 2> points{};
  std::array<float, 2> separations{};
  Vector2 normal{0, 0};
  Vector2 relativeVelocity{0, 0};
};

class ContactTracker final : public b2ContactListener, public b2ContactFilter {
 public:
  // masks[a] has bit b set when layers a and b collide.
  // Room for the touching pairs and events of a busy level from the start, so contacts that come
  // and go allocate nothing.
  static constexpr size_t kReserved = 1024;

  explicit ContactTracker(const std::array<uint32_t, 32>& layerMasks) : masks_(layerMasks) {
    pairs_.reserve(kReserved);
    events_.reserve(kReserved);
  }

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  // Gives a contact the surface speed of a collider standing on the other one (Box2D's tangent
  // speed), before each step solves it. Until some collider has had a surface speed every
  // contact's is 0 and stays so: nothing to do.
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
  // Told by the sync before the steps, of each collider with a surface speed (from then on).
  void CarrySurfaces() { carrySurfaces_ = true; }
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

  class Quiet {
   public:
    explicit Quiet(ContactTracker& t) : t_(t) { ++t_.quiet_; }
    ~Quiet() { --t_.quiet_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    ContactTracker& t_;
  };

  // After each world step: pairs left waiting since before it have ended.
  void AfterStep();

  bool IsTouching(const Collider2D& a, const Collider2D& b) const;
  bool IsTouchingLayers(const Collider2D& c, uint32_t layerMask) const;
  size_t touchingPairs() const { return pairs_.size(); }

  // Filled by the callbacks; the world takes them (swap) to deliver.
  std::vector<ContactEvent>& events() { return events_; }

 private:
  struct Pair {
    uint64_t lo = 0, hi = 0;  // instance ids of the two colliders
    int count = 0;            // touching fixture pairs
    bool trigger = false;
    bool waiting = false;  // ended while quiet, not yet reported
    int64_t waitingSince = 0;
    Ref<Collider2D> a, b;  // the colliders of lo and hi
  };

  std::vector<Pair>::iterator Find(uint64_t lo, uint64_t hi);
  std::vector<Pair>::const_iterator Find(uint64_t lo, uint64_t hi) const;
  void PushEnter(b2Contact& contact, Collider2D& a, Collider2D& b, bool trigger);
  void PushExit(const Ref<Collider2D>& a, const Ref<Collider2D>& b, bool trigger,
                const Vector2& relativeVelocity);

  const std::array<uint32_t, 32>& masks_;
  std::vector<Pair> pairs_;  // sorted by (lo, hi)
  std::vector<ContactEvent> events_;
  int quiet_ = 0;
  bool carrySurfaces_ = false;
  size_t waiting_ = 0;
  int64_t steps_ = 0;
};

}  // namespace ink
