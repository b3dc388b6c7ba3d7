#pragma once
// Physics2D: the engine system that owns the 2D world (Box2D) and runs it once per frame, after
// the updates and routines:
//   1. sync: setting changes of bodies and colliders are applied, bodies whose transforms game
//      code moved are placed there (teleported), and shapes whose objects were rescaled or moved
//      relative to their body are rebuilt;
//   2. as many fixed steps of time().fixedDeltaTime() as the frame's scaled time allows (an
//      accumulator carries the rest, at most 8 steps a frame), so a level plays the same at any
//      frame rate;
//   3. dynamic and kinematic bodies write x, y and the z rotation back to their transforms (z is
//      kept; x and y rotations are replaced: a 2D body owns its rotation);
//   4. the contacts that began and ended are delivered in the order they happened:
//      OnCollisionEnter2D / Exit2D for solid pairs, OnTriggerEnter2D / Exit2D when either is a
//      trigger, to every component of each collider's object and of its body's object when that
//      is another one. Disabled components get them too; objects not active in the hierarchy do
//      not. An event whose collider has been destroyed is dropped.
// Everything runs in creation order, so the same input gives the same result bit for bit.
//
// Layers: a collider's layer is its object's layer; pairs of layers can be told not to collide.
// Queries take a layer mask (by default every layer but "Ignore Raycast") and see the world as of
// its last sync; set autoSyncTransforms to sync before each query instead.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/physics_types.h"

class b2World;
class b2Body;
class b2Fixture;

namespace ink {

class Collider2D;
class CompositeCollider2D;
class ContactTracker;
class Rigidbody2D;
class ShapeList;
struct ShapeFrame;
struct ContactEvent;

class Physics2D : public EngineSystem {
 public:
  static constexpr uint32_t kAllLayers = 0xffffffffu;
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << LayerTable::kIgnoreRaycast);
  static constexpr int kMaxStepsPerFrame = 8;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // Bodies and colliders already enabled in the engine join the new world.
  explicit Physics2D(Engine& engine);
  ~Physics2D() override;
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // ---- settings ----
  Vector2 gravity() const;
  void SetGravity(const Vector2& g);
  int velocityIterations = 8;
  int positionIterations = 3;
  bool queriesStartInColliders = true;  // a ray starting inside a collider hits it at distance 0
  bool queriesHitTriggers = true;
  bool autoSyncTransforms = false;

  // The layer collision matrix (all pairs collide at first).
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // Bit b set when `layer` collides with layer b.
  uint32_t GetLayerCollisionMask(int layer) const;

  // ---- queries ----
  // The first collider along the ray; `distance` may be infinite.
  RaycastHit2D Raycast(const Vector2& origin, const Vector2& direction, float distance = kInfinity,
                       uint32_t layerMask = kDefaultRaycastLayers);
  // Every collider along the ray (one hit each), nearest first.
  std::vector<RaycastHit2D> RaycastAll(const Vector2& origin, const Vector2& direction,
                                       float distance = kInfinity,
                                       uint32_t layerMask = kDefaultRaycastLayers);
  // As RaycastAll, into `results` (cleared first; its storage is reused). Returns the count.
  int RaycastNonAlloc(const Vector2& origin, const Vector2& direction,
                      std::vector<RaycastHit2D>& results, float distance = kInfinity,
                      uint32_t layerMask = kDefaultRaycastLayers);
  // Colliders overlapping the circle or containing the point, in creation order.
  std::vector<Collider2D*> OverlapCircleAll(const Vector2& point, float radius,
                                            uint32_t layerMask = kDefaultRaycastLayers);
  // As OverlapCircleAll, into `results` (cleared first; its storage is reused). Returns the count.
  int OverlapCircleNonAlloc(const Vector2& point, float radius, std::vector<Collider2D*>& results,
                            uint32_t layerMask = kDefaultRaycastLayers);
  Collider2D* OverlapCircle(const Vector2& point, float radius,
                            uint32_t layerMask = kDefaultRaycastLayers);
  std::vector<Collider2D*> OverlapPointAll(const Vector2& point,
                                           uint32_t layerMask = kDefaultRaycastLayers);
  Collider2D* OverlapPoint(const Vector2& point, uint32_t layerMask = kDefaultRaycastLayers);
  // The first collider met by a 3D ray (a tap through the camera): the ray is cut with the z plane
  // of each collider's object and the nearest cut inside a collider along the ray wins. A ray
  // parallel to the planes meets nothing.
  RaycastHit2D GetRayIntersection(const Vector3& origin, const Vector3& direction,
                                  float distance = kInfinity,
                                  uint32_t layerMask = kDefaultRaycastLayers);

  // Applies pending setting changes and transform moves to the world now (step 1 above).
  void SyncTransforms();

  // ---- the frame ----
  void Physics() override;
  int stepsLastFrame() const { return stepsLastFrame_; }
  int64_t stepCount() const { return stepCount_; }

  // The Box2D world, for joints and tools. Do not destroy bodies or fixtures the components made.
  b2World& world() { return *world_; }
  Engine& engine() const { return engine_; }

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class CompositeCollider2D;

  // Registration, from the components' OnEnable / OnDisable.
  void AddBody(Rigidbody2D& rb);
  void RemoveBody(Rigidbody2D& rb);
  void AddCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c);

  // Attachment of a collider to its body (or its own static body) and its fixtures.
  Rigidbody2D* ResolveBody(const Collider2D& c) const;
  CompositeCollider2D* ResolveComposite(const Collider2D& c) const;
  void Attach(Collider2D& c);
  void Detach(Collider2D& c);
  // Attaches c to the body now nearest above it, when that is another one.
  void Reattach(Collider2D& c);
  void BuildFixtures(Collider2D& c);
  // The map from c's local space (offset included) into its body's frame; remembers the scale
  // and the chain of transforms it was made from.
  ShapeFrame FrameFor(Collider2D& c) const;
  // Whether c's shapes must be built again for its placement under its body.
  bool PlacementChanged(Collider2D& c) const;
  // The same by the placement itself, for when the stamps have moved; an unchanged placement
  // takes the stamps it has now (`chain`, `scale`; valid when `stamped`).
  bool PlacementCompared(Collider2D& c, const GameObject& top, bool stamped, uint64_t chain,
                         uint64_t scale) const;
  int LayerOf(Collider2D& c) const;
  void DestroyFixtures(Collider2D& c);
  void Regenerate(CompositeCollider2D& composite);
  void MarkDirty(CompositeCollider2D& composite);
  void FlushComposites();
  void ApplyMass(Rigidbody2D& rb) const;

  // The sync pass.
  void SyncBody(Rigidbody2D& rb);
  // Places the body where its transform is now, when that moved; `stamp` is the transform's.
  void FollowTransform(Rigidbody2D& rb, uint64_t stamp);
  void ApplySettings(Rigidbody2D& rb, bool all);
  void SyncCollider(Collider2D& c);
  // A lone collider's static body follows its transform.
  void SyncHost(Collider2D& c);
  void UpdateMaterial(Collider2D& c);
  void PlaceBody(Rigidbody2D& rb, const Vector3& position, const Quaternion& rotation);
  void Remember(Rigidbody2D& rb);
  void Compact();

  // Steps and delivery. Bodies moved by MovePosition / MoveRotation or with a frozen coordinate
  // are worked on around each step.
  static bool NeedsStepWork(const Rigidbody2D& rb);
  void BeforeStep(bool firstOfFrame);
  void AfterStep(bool firstOfFrame);
  void WriteBack();
  void Deliver();
  void DeliverTo(GameObject& receiver, const ContactEvent& e, bool fromA);

  bool QueryReady(const char* query, const Vector2& origin, const Vector2& direction,
                  float distance);
  // Fill inside_ with the colliders overlapping the circle / containing the point, oldest first.
  bool CollectCircle(const Vector2& point, float radius, uint32_t layerMask);
  bool CollectPoint(const Vector2& point, uint32_t layerMask);

  Engine& engine_;
  std::array<uint32_t, 32> layerMasks_;
  std::unique_ptr<ContactTracker> contacts_;
  std::unique_ptr<b2World> world_;
  std::vector<Rigidbody2D*> bodies_;    // registration order; null where removed
  std::vector<Collider2D*> colliders_;  // registration order; null where removed
  size_t holes_ = 0;
  bool compositesDirty_ = false;
  bool stepWork_ = false;  // a body NeedsStepWork as of the last sync
  double accumulator_ = 0;
  int64_t stepCount_ = 0;
  int stepsLastFrame_ = 0;
  // Reused storage, so a running frame does not allocate.
  std::unique_ptr<ShapeList> shapes_;
  std::vector<ContactEvent> delivering_;
  std::vector<Ref<Component>> receivers_;
  std::vector<Collider2D*> scratch_;
  std::vector<Collider2D*> inside_;
};

}  // namespace ink
