/*
 * Keeps a Box2D world and the game objects in step, both ways. Physics() runs the frame:
 * SyncTransforms carries changed settings, poses and shapes into Box2D, the fixed steps run
 * between BeforeStep and AfterStep, WriteBack copies moved bodies to their transforms, and Deliver
 * hands out the contact events collected meanwhile. Attach and Detach tie a collider to the
 * nearest body above it, to a composite there, or to a static host body of its own. Stamps and
 * last seen values stored on the components tell outside writes from the world's own, so unchanged
 * objects cost little.
 */
#include "platform/physics/physics2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <box2d/box2d.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/composite_collider2d.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics_math.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_list.h"

namespace ink {
namespace {

constexpr float kMinMass = 1e-4f;

std::string Where(const Component& c) {
  return std::string(c.TypeName()) + " on '" + c.gameObject().Path() + "'";
}

// Where a new body starts: its object's placement, or the origin (with an error line) when
// that placement is not finite.
void StartPose(const Component& c, const char* what, Vector3& p, Quaternion& q) {
  p = c.transform().position();
  q = c.transform().rotation();
  if (Finite(p) && Finite(q)) return;
  Log::Error(Where(c) + ": the transform is not finite; the " + what + " starts at the origin");
  p = Vector3(0);
  q = kIdentity;
}

// A setting checked where it reaches Box2D: bad values are logged and replaced. With no `min`
// any finite number will do.
float Checked(const Component& c, const char* field, float value, float min, float fallback) {
  // NaN and infinity fail here like values below min: a friction of -0.5 with min 0 is logged and
  // becomes 0.
  if (std::isfinite(value) && value >= min) return value;
  const std::string wanted =
      std::isfinite(min) ? "a number of at least " + std::to_string(min) : "a finite number";
  Log::Error(Where(c) + ": " + field + " must be " + wanted + ", got " + std::to_string(value) +
             "; using " + std::to_string(fallback));
  return fallback;
}
// Each finite number is above minus infinity, so a gravity scale of -1 passes.
constexpr float kAny = -std::numeric_limits<float>::infinity();

float MassOf(float mass) {
  // Replaces a bad mass without a word, since it runs at each ApplyMass; ApplySettings logs the
  // value when the setting changes.
  return std::isfinite(mass) && mass >= kMinMass ? mass : kMinMass;
}

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

GameObject& BodyObject(const Collider2D& c) {
  Rigidbody2D* rb = c.attachedRigidbody();
  return rb ? rb->gameObject() : c.gameObject();
}

// Whether the collider is on its way out with its object (or an ancestor), so re-attaching it
// elsewhere would be wasted.
bool Doomed(const Collider2D& c) {
  if (c.destroyPending()) return true;
  for (const GameObject* o = &c.gameObject(); o; o = o->parent())
    if (o->destroyPending()) return true;
  return false;
}

// Whether a value compares equal to itself (holds no NaN), so an unchanged stamp can stand for
// an equal comparison.
bool SelfEqual(const Vector3& v) {
  // NaN differs from itself, so a single NaN component makes this false.
  return v == v;
}
bool SelfEqual(const Quaternion& q) {
  return q == q;
}
bool SelfEqual(const glm::mat4& m) {
  return m == m;
}

// An object's transform stamps and world pose; a root's are its local ones, read without the
// walk up the hierarchy.
Transform::Stamps StampsOf(const GameObject& o) {
  return o.parent() ? o.transform().stamps() : o.transform().localStamps();
}
void PoseOf(const GameObject& o, Vector3& p, Quaternion& q) {
  const Transform& t = o.transform();
  if (o.parent()) {
    t.GetPositionAndRotation(p, q);
  } else {
    p = t.localPosition();
    q = t.localRotation();
  }
}

// The stamps of what c's shapes are placed by (see Collider2D::placedAt_); false when c's object
// is no longer below `top`.
bool PlacementStamps(const Collider2D& c, const GameObject& top, uint64_t& chain, uint64_t& scale) {
  scale = StampsOf(top).scale;
  chain = 0;
  for (const GameObject* o = &c.gameObject(); o != &top; o = o->parent()) {
    if (!o) return false;
    // One sum can stand for the whole chain only as long as the counters never go down. The body's
    // own counter is left out, so a moving body does not make its colliders look moved; a collider
    // on the body's object gets 0.
    chain += o->transform().localChanges();
  }
  return true;
}

// Product of the local matrices from just below `top` down to `o`.
glm::mat4 ChainBelow(const GameObject& o, const GameObject& top) {
  // Parents multiply from the left, so a point passes through o's matrix first and through the one
  // just below `top` last.
  glm::mat4 m = o.transform().localMatrix();
  for (const GameObject* p = o.parent(); p && p != &top; p = p->parent())
    m = p->transform().localMatrix() * m;
  return m;
}

}  // namespace

// ---- the world ----------------------------------------------------------------------------

Physics2D::Physics2D(Engine& engine) : engine_(engine), shapes_(std::make_unique<ShapeList>()) {
  layerMasks_.fill(kAllLayers);
  // The tracker keeps a reference to the masks, so later changes to them reach its filter by
  // themselves.
  contacts_ = std::make_unique<ContactTracker>(layerMasks_);
  delivering_.reserve(ContactTracker::kReserved);  // trades buffers with the tracker
  world_ = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  world_->SetContactListener(contacts_.get());
  world_->SetContactFilter(contacts_.get());
  world_->SetAutoClearForces(false);  // forces last for all the steps of their frame
  // Bodies are registered before colliders, so that ResolveBody finds them when each collider is
  // attached. A set physics_ marks those already in.
  for (Rigidbody2D* rb : engine.FindObjectsOfType<Rigidbody2D>())
    if (rb->isActiveAndEnabled() && !rb->physics_) AddBody(*rb);
  for (Collider2D* c : engine.FindObjectsOfType<Collider2D>())
    if (c->isActiveAndEnabled() && !c->physics_) AddCollider(*c);
}

Physics2D::~Physics2D() {
  // The world frees its bodies and fixtures itself; the components only forget them.
  for (Rigidbody2D* rb : bodies_) {
    if (!rb) continue;
    rb->physics_ = nullptr;
    rb->body_ = nullptr;
    rb->colliders_.clear();
  }
  for (Collider2D* c : colliders_) {
    if (!c) continue;
    c->physics_ = nullptr;
    c->fixtures_.clear();
    c->host_ = nullptr;
    c->attached_ = nullptr;
    c->composite_ = nullptr;
    if (c->asComposite_) {
      c->asComposite_->members_.clear();
      c->asComposite_->sources_.clear();
    }
  }
  // Goes while contacts_, its listener and filter, still exists.
  world_.reset();
}

Vector2 Physics2D::gravity() const {
  return V(world_->GetGravity());
}

void Physics2D::SetGravity(const Vector2& g) {
  if (!Finite(g)) {
    Log::Error("Physics2D.SetGravity: gravity must be finite, got (" + std::to_string(g.x) + ", " +
               std::to_string(g.y) + "); keeping the old one");
    return;
  }
  world_->SetGravity(B(g));
  // Sleeping bodies would not feel the new gravity until something else woke them.
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= LayerTable::kCount || b < 0 || b >= LayerTable::kCount) {
    Log::Error("Physics2D.IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) +
               " and " + std::to_string(b));
    return;
  }
  const bool was = GetIgnoreLayerCollision(a, b);
  if (ignore) {
    // Ignoring 3 and 5 clears bit 5 in row 3 and bit 3 in row 5. The two rows have to agree, since
    // ShouldCollide reads only the row of the first fixture's collider.
    layerMasks_[a] &= ~(1u << b);
    layerMasks_[b] &= ~(1u << a);
  } else {
    layerMasks_[a] |= 1u << b;
    layerMasks_[b] |= 1u << a;
  }
  if (was == ignore) return;
  // Existing contacts are filtered again at the next step; new pairs are looked for.
  for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext())
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) const {
  // A layer out of range counts as not ignored here, though GetLayerCollisionMask gives it an
  // empty mask.
  if (a < 0 || a >= LayerTable::kCount || b < 0 || b >= LayerTable::kCount) return false;
  return ((layerMasks_[a] >> b) & 1u) == 0;
}

uint32_t Physics2D::GetLayerCollisionMask(int layer) const {
  return layer >= 0 && layer < LayerTable::kCount ? layerMasks_[layer] : 0;
}

// ---- the frame ----------------------------------------------------------------------------

void Physics2D::Physics() {
  const Time& time = engine_.time();
  const double fixed = time.fixedDeltaTime();
  // Time that fills no step carries over: with a fixed step of 0.02 and 0.05 passed, two steps run
  // and 0.01 stays for the next frame.
  accumulator_ += time.deltaTime();
  // Comes before the steps so that they work on what the game has written by now; it also decides
  // stepWork_ for them.
  SyncTransforms();
  velocityIterations = std::max(1, velocityIterations);
  positionIterations = std::max(1, positionIterations);

  int steps = 0;
  // The small tolerance keeps a frame of exactly one fixed step from missing it by rounding.
  while (accumulator_ + fixed * 1e-6 >= fixed && steps < kMaxStepsPerFrame) {
    BeforeStep(steps == 0);
    world_->Step(static_cast<float>(fixed), velocityIterations, positionIterations);
    AfterStep(steps == 0);
    accumulator_ -= fixed;
    ++steps;
    ++stepCount_;
  }
  // Only a backlog of a whole step or more is dropped; a smaller remainder is kept as usual.
  if (steps == kMaxStepsPerFrame && accumulator_ >= fixed) accumulator_ = 0;  // too slow: drop time
  stepsLastFrame_ = steps;
  // Box2D's own clearing is switched off, so without this the forces would push on in the next
  // frame.
  world_->ClearForces();
  if (steps > 0) WriteBack();
  // Follows WriteBack, so callbacks find the transforms where the steps left them. It runs without
  // a step too, since removing a collider can also end contacts.
  Deliver();
}

bool Physics2D::NeedsStepWork(const Rigidbody2D& rb) {
  // The same test as in BeforeStep and AfterStep. The sync takes it once per body, so a world
  // without moves or position locks skips both loops.
  return rb.moving_ || rb.turning_ ||
         HasFlag(rb.applied_.constraints, RigidbodyConstraints2D::FreezePositionX) ||
         HasFlag(rb.applied_.constraints, RigidbodyConstraints2D::FreezePositionY);
}

void Physics2D::BeforeStep(bool firstOfFrame) {
  if (!stepWork_) return;
  const float dt = engine_.time().fixedDeltaTime();
  for (Rigidbody2D* rb : bodies_) {
    if (!rb) continue;
    const bool freezeX = HasFlag(rb->applied_.constraints, RigidbodyConstraints2D::FreezePositionX);
    const bool freezeY = HasFlag(rb->applied_.constraints, RigidbodyConstraints2D::FreezePositionY);
    if (!(rb->moving_ || rb->turning_ || freezeX || freezeY)) continue;
    b2Body& b = *rb->body_;
    if (firstOfFrame && rb->moving_) {
      // A requested move becomes the velocity that covers the distance in one step: from x 0.9 to
      // 1.0 in 0.02 s is 5 units per second. The body's own velocity is put aside until AfterStep.
      rb->heldVelocity_ = V(b.GetLinearVelocity());
      b.SetLinearVelocity(B((rb->moveTarget_ - V(b.GetPosition())) / dt));
    }
    if (firstOfFrame && rb->turning_) {
      // The same for a turn, with the target in radians like Box2D's angle.
      rb->heldAngularVelocity_ = b.GetAngularVelocity();
      b.SetAngularVelocity((rb->turnTarget_ - b.GetAngle()) / dt);
    }
    // Comes after the move, so a frozen axis wins over a requested target.
    if (freezeX || freezeY) {
      b2Vec2 v = b.GetLinearVelocity();
      if (freezeX) v.x = 0;
      if (freezeY) v.y = 0;
      b.SetLinearVelocity(v);
    }
  }
}

void Physics2D::AfterStep(bool firstOfFrame) {
  // Stands before the early return because waiting pairs must be looked at after each step, even
  // when no body needs work.
  contacts_->AfterStep();
  if (!stepWork_) return;
  for (Rigidbody2D* rb : bodies_) {
    if (!rb) continue;
    const bool freezeX = HasFlag(rb->applied_.constraints, RigidbodyConstraints2D::FreezePositionX);
    const bool freezeY = HasFlag(rb->applied_.constraints, RigidbodyConstraints2D::FreezePositionY);
    if (!(rb->moving_ || rb->turning_ || freezeX || freezeY)) continue;
    b2Body& b = *rb->body_;
    if (firstOfFrame && rb->moving_) {
      // The move lasts one step. Later steps of the frame go on with the velocity held before it,
      // and whatever the solver made of the velocity during the move is dropped.
      rb->moving_ = false;
      b.SetLinearVelocity(B(rb->heldVelocity_));
    }
    if (firstOfFrame && rb->turning_) {
      rb->turning_ = false;
      b.SetAngularVelocity(rb->heldAngularVelocity_);
    }
    // Comes after the restore, so the frozen part of a held velocity is cleared as well. The
    // position is put back because the solver can push a body without using its velocity;
    // SetTransform is called only on real drift, as it also updates the fixtures in the broad
    // phase.
    if (freezeX || freezeY) {
      b2Vec2 v = b.GetLinearVelocity(), p = b.GetPosition();
      const b2Vec2 was = p;
      if (freezeX) v.x = 0, p.x = rb->locked_.x;
      if (freezeY) v.y = 0, p.y = rb->locked_.y;
      b.SetLinearVelocity(v);
      if (p.x != was.x || p.y != was.y) b.SetTransform(p, b.GetAngle());
    }
  }
}

void Physics2D::WriteBack() {
  for (Rigidbody2D* rb : bodies_) {
    if (!rb) continue;
    const b2Body& b = *rb->body_;
    if (b.GetType() == b2_staticBody || !b.IsEnabled()) continue;
    const b2Vec2& p = b.GetPosition();
    const float angle = b.GetAngle();
    // An exact comparison is enough: a body the steps did not move, such as a sleeping one, still
    // has the very same numbers, and its transform is not written.
    if (p.x == rb->lastBodyPosition_.x && p.y == rb->lastBodyPosition_.y &&
        angle == rb->lastBodyAngle_)
      continue;
    GameObject& o = rb->gameObject();
    Transform& t = o.transform();
    // Box2D knows x, y and one angle, so the object keeps its z, and its rotation becomes a pure
    // turn about z.
    if (o.parent()) {
      Vector3 position = t.position();
      position.x = p.x;
      position.y = p.y;
      t.SetPositionAndRotation(position, ZRotation(angle));
    } else {  // a root's world pose is its local one
      t.SetLocalPosition(Vector3(p.x, p.y, t.localPosition().z));
      t.SetLocalRotation(ZRotation(angle));
    }
    // Marks this write as seen; otherwise the next SyncBody would take it for a move by the game
    // and place the body again.
    Remember(*rb);
  }
}

void Physics2D::Remember(Rigidbody2D& rb) {
  const GameObject& o = rb.gameObject();
  PoseOf(o, rb.lastPosition_, rb.lastRotation_);
  // With a NaN in the pose no stamp is kept, so the next sync compares the values themselves.
  rb.seenStamp_ = SelfEqual(rb.lastPosition_) && SelfEqual(rb.lastRotation_) ? StampsOf(o).placement
                                                                             : Transform::kNoStamp;
  rb.lastBodyPosition_ = V(rb.body_->GetPosition());
  rb.lastBodyAngle_ = rb.body_->GetAngle();
}

// ---- contact delivery ---------------------------------------------------------------------

void Physics2D::Deliver() {
  // Calls may end more contacts (a disabled collider); those go out in a further round.
  for (int round = 0; round < 4 && !contacts_->events().empty(); ++round) {
    // Events queued by the callbacks land in the tracker's other buffer, not in the list being
    // walked. Clearing the list afterwards keeps its capacity for the next swap. What is still
    // queued after four rounds waits for the next call.
    delivering_.swap(contacts_->events());
    for (const ContactEvent& e : delivering_) {
      for (bool fromA : {true, false}) {
        Collider2D* self = (fromA ? e.a : e.b).get();
        if (!self || !(fromA ? e.b : e.a)) break;  // a side has died: the event is dropped
        // Both receivers are looked up before the first call and held as Refs, since a callback
        // can destroy or detach what the second call needs.
        Ref<GameObject> own(&self->gameObject());
        Rigidbody2D* rb = self->attachedRigidbody();
        Ref<GameObject> carrier(rb && &rb->gameObject() != own.get() ? &rb->gameObject() : nullptr);
        if (GameObject* o = own.get()) DeliverTo(*o, e, fromA);
        if (GameObject* o = carrier.get()) DeliverTo(*o, e, fromA);
      }
    }
    delivering_.clear();
  }
}

void Physics2D::DeliverTo(GameObject& receiver, const ContactEvent& e, bool fromA) {
  if (!receiver.activeInHierarchy()) return;
  // A callback may add or remove components, so the walk goes over a copy made of Refs, and both
  // colliders are looked up again for each receiver.
  receivers_.clear();
  for (const auto& c : receiver.components()) receivers_.emplace_back(c.get());
  const bool enter = e.type == ContactEvent::Type::Enter;
  for (const Ref<Component>& ref : receivers_) {
    Component* c = ref.get();
    Collider2D* self = (fromA ? e.a : e.b).get();
    Collider2D* other = (fromA ? e.b : e.a).get();
    if (!self || !other) return;
    if (!c || !c->awoken()) continue;
    if (e.trigger) {
      enter ? c->OnTriggerEnter2D(*other) : c->OnTriggerExit2D(*other);
      continue;
    }
    Collision2D collision;
    collision.collider = other;
    collision.otherCollider = self;
    collision.rigidbody = other->attachedRigidbody();
    collision.otherRigidbody = self->attachedRigidbody();
    // Each side gets the event from its own view. Take a floor a and a ball b falling at (0,-3),
    // with the normal (0,1) from a to b: the floor is told velocity (0,-3) and normal (0,-1), the
    // ball velocity (0,3) and normal (0,1).
    collision.relativeVelocity = fromA ? e.relativeVelocity : -e.relativeVelocity;
    collision.contactCount = enter ? e.pointCount : 0;
    const Vector2 normal = fromA ? -e.normal : e.normal;  // towards the receiver
    for (int i = 0; i < collision.contactCount; ++i)
      collision.contacts[i] = ContactPoint2D{e.points[i], normal, e.separations[i]};
    enter ? c->OnCollisionEnter2D(collision) : c->OnCollisionExit2D(collision);
  }
}

// ---- registration -------------------------------------------------------------------------

void Physics2D::AddBody(Rigidbody2D& rb) {
  // Set before the colliders below are reattached, because ResolveBody accepts only bodies that
  // carry this world.
  rb.physics_ = this;
  rb.index_ = bodies_.size();
  bodies_.push_back(&rb);

  Vector3 p;
  Quaternion q;
  StartPose(rb, "body", p, q);
  b2BodyDef def;
  def.type = ToB2(rb.bodyType);
  def.position = b2Vec2(p.x, p.y);
  def.angle = ZAngle(q);
  def.linearVelocity = Finite(rb.velocity_) ? B(rb.velocity_) : b2Vec2_zero;
  def.angularVelocity = std::isfinite(rb.angularVelocity_) ? rb.angularVelocity_ * kDeg2Rad : 0.0f;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  rb.body_ = world_->CreateBody(&def);
  // Stored before ApplySettings, which leaves locked_ alone on an axis that applied_ already shows
  // as frozen.
  rb.locked_ = Vector2(p.x, p.y);
  // The Box2D body is new, so each setting is pushed through even where applied_ already matches.
  ApplySettings(rb, true);
  Remember(rb);

  // Colliders below that belonged further up (or to nothing) move to this body.
  for (Collider2D* c : rb.gameObject().GetComponentsInChildren<Collider2D>())
    if (c->physics_ == this) Reattach(*c);
  ApplyMass(rb);
}

void Physics2D::RemoveBody(Rigidbody2D& rb) {
  // A copy, because Detach erases each collider from rb.colliders_.
  std::vector<Collider2D*> carried = rb.colliders_;
  {
    ContactTracker::Quiet quiet(*contacts_);
    // The fixtures go while the body still exists. DestroyBody would free them itself and leave
    // pointers to freed fixtures in the colliders.
    for (Collider2D* c : carried) Detach(*c);
  }
  world_->DestroyBody(rb.body_);
  rb.body_ = nullptr;
  // The slot is emptied, not erased, so the index_ of the other bodies stays right and a loop over
  // the list is not upset. Compact closes the gap at the next sync.
  bodies_[rb.index_] = nullptr;
  ++holes_;
  // Has to happen before the colliders are attached again, or ResolveBody would pick this body
  // once more.
  rb.physics_ = nullptr;
  rb.moving_ = rb.turning_ = false;
  // Its colliders go to the next body up, or stay in place on static bodies of their own
  // (those being destroyed with it wait detached for their own turn).
  ContactTracker::Quiet quiet(*contacts_);
  for (Collider2D* c : carried)
    if (c->physics_ == this && !Doomed(*c)) Attach(*c);
}

void Physics2D::AddCollider(Collider2D& c) {
  c.physics_ = this;
  // Attach and BuildFixtures branch on asComposite_, so it is set first.
  c.asComposite_ = dynamic_cast<CompositeCollider2D*>(&c);
  c.index_ = colliders_.size();
  colliders_.push_back(&c);
  Attach(c);
}

void Physics2D::RemoveCollider(Collider2D& c) {
  // There is no Quiet here, so touching pairs end at once and their exits are queued for Deliver.
  Detach(c);
  colliders_[c.index_] = nullptr;
  ++holes_;
  c.physics_ = nullptr;
}

Rigidbody2D* Physics2D::ResolveBody(const Collider2D& c) const {
  for (const GameObject* o = &c.gameObject(); o; o = o->parent())
    for (const auto& comp : o->components())
      if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->physics_ == this) return rb;
  return nullptr;
}

CompositeCollider2D* Physics2D::ResolveComposite(const Collider2D& c) const {
  // A composite is not merged into another one, and without a body there is no object to look for
  // a composite on.
  if (!c.usedByComposite || c.asComposite_ || !c.attached_) return nullptr;
  for (const auto& comp : c.attached_->gameObject().components())
    if (auto* cc = dynamic_cast<CompositeCollider2D*>(comp.get());
        cc && cc->physics_ == this && cc->attached_ == c.attached_)
      return cc;
  return nullptr;
}

void Physics2D::Attach(Collider2D& c) {
  // Expects c to be detached, since it appends to the lists without looking for c in them. A
  // member of a composite leaves early and gets neither fixtures nor a host body; its shapes are
  // built by the composite.
  Rigidbody2D* rb = ResolveBody(c);
  c.attached_ = rb;
  c.placed_ = false;  // placed anew under this body
  if (rb) rb->colliders_.push_back(&c);
  if (CompositeCollider2D* composite = ResolveComposite(c)) {
    c.composite_ = composite;
    c.applied_ = c.CurrentCommon();
    c.layer_ = LayerOf(c);
    c.TakeShapeChange();
    // Called for what it records: the scale and chain that PlacementChanged later compares to
    // notice that the member has moved.
    FrameFor(c);
    composite->members_.push_back(&c);
    MarkDirty(*composite);
    return;
  }
  // Without a body c gets a static one at its own pose, and SyncHost makes that follow the
  // transform.
  if (!rb) {
    Vector3 p;
    Quaternion q;
    StartPose(c, "collider", p, q);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = b2Vec2(p.x, p.y);
    def.angle = ZAngle(q);
    c.host_ = world_->CreateBody(&def);
    c.hostPosition_ = p;
    c.hostRotation_ = q;
    c.hostStamp_ = Transform::kNoStamp;  // p and q may stand in for a pose that is not finite
  }
  BuildFixtures(c);
  if (CompositeCollider2D* composite = c.asComposite_) {
    // Members that were already on this body join now.
    if (rb && &rb->gameObject() == &c.gameObject()) {
      // Colliders registered before the composite have fixtures of their own. Those are destroyed
      // here, and the rebuild marked below makes them again as pieces of the composite.
      for (Collider2D* m : rb->colliders_) {
        if (m == &c || m->composite_ || m->asComposite_ || !m->usedByComposite) continue;
        ContactTracker::Quiet quiet(*contacts_);
        DestroyFixtures(*m);
        m->composite_ = composite;
        composite->members_.push_back(m);
      }
    }
    MarkDirty(*composite);
  }
}

void Physics2D::Detach(Collider2D& c) {
  if (CompositeCollider2D* composite = c.asComposite_) {
    // Its members become colliders of their own again.
    std::vector<Collider2D*> members;
    members.swap(composite->members_);
    for (Collider2D* m : members) {
      m->composite_ = nullptr;
      // The members are still attached to the body and only lack fixtures. Those about to be
      // destroyed get none.
      if (!Doomed(*m)) BuildFixtures(*m);
    }
  }
  // Has to come while host_ and attached_ are still set: the fixtures are removed from c's body,
  // and the attached body's mass is worked out again.
  DestroyFixtures(c);
  if (c.composite_) {
    std::erase(c.composite_->members_, &c);
    // The pieces made from c are fixtures of the composite, so they go when it is rebuilt.
    MarkDirty(*c.composite_);
    c.composite_ = nullptr;
  }
  if (c.host_) {
    world_->DestroyBody(c.host_);
    c.host_ = nullptr;
  }
  if (c.attached_) {
    std::erase(c.attached_->colliders_, &c);
    c.attached_ = nullptr;
  }
}

void Physics2D::Reattach(Collider2D& c) {
  // ResolveBody walks up from c again, so this does work only if the nearest registered body has
  // changed. Quiet keeps contacts that return after the change from being reported.
  if (ResolveBody(c) == c.attached_ || Doomed(c)) return;
  ContactTracker::Quiet quiet(*contacts_);
  Detach(c);
  Attach(c);
}

void Physics2D::MarkDirty(CompositeCollider2D& composite) {
  // Only notes that a rebuild is due, so ten members moving in one frame cost one rebuild in
  // FlushComposites. The second flag spares that method its walk over the colliders when nothing
  // is marked.
  composite.dirty_ = true;
  compositesDirty_ = true;
}

void Physics2D::FlushComposites() {
  if (!compositesDirty_) return;
  compositesDirty_ = false;
  for (size_t i = 0; i < colliders_.size(); ++i)
    if (Collider2D* c = colliders_[i]; c && c->asComposite_ && c->asComposite_->dirty_)
      Regenerate(*c->asComposite_);
}

void Physics2D::Regenerate(CompositeCollider2D& composite) {
  // Cleared first, so a rebuild asked for through GenerateGeometry also settles a pending mark and
  // the next flush leaves this composite alone.
  composite.dirty_ = false;
  if (composite.physics_ != this) return;
  // Touching pairs wait while the pieces are replaced: a composite resting on the floor reports
  // neither exit nor enter if its new pieces touch in the next step.
  ContactTracker::Quiet quiet(*contacts_);
  DestroyFixtures(composite);
  BuildFixtures(composite);
}

// ---- fixtures -----------------------------------------------------------------------------

ShapeFrame Physics2D::FrameFor(Collider2D& c) const {
  const GameObject& top = BodyObject(c);
  const Transform& bt = top.transform();
  const Quaternion rotation = bt.rotation();
  // The Box2D body turns by the z angle itself, so that part is taken out here: a rotation of 30
  // degrees about z alone leaves the identity.
  const Quaternion residual = ZRotation(-ZAngle(rotation)) * rotation;  // x/y turns, if any
  // The scale and chain are kept for PlacementChanged. The body's position is not among them, so a
  // body can travel without having its fixtures rebuilt.
  c.appliedScale_ = bt.lossyScale();
  c.appliedChain_ = &c.gameObject() == &top ? glm::mat4(1) : ChainBelow(c.gameObject(), top);
  c.placed_ = PlacementStamps(c, top, c.placedAt_.chain, c.placedAt_.scale) &&
              SelfEqual(c.appliedScale_) && SelfEqual(c.appliedChain_);
  ShapeFrame frame;
  // Read from right to left: the offset in c's own space, the chain up to the body, the body's
  // scale, then the tilt. For c on the body's object with scale (2,2,1) and offset (0.5,0), c's
  // origin lands at (1,0).
  frame.toBody = glm::mat4_cast(residual) * glm::scale(glm::mat4(1), c.appliedScale_) *
                 c.appliedChain_ * glm::translate(glm::mat4(1), Vector3(c.offset.x, c.offset.y, 0));
  return frame;
}

bool Physics2D::PlacementChanged(Collider2D& c) const {
  const GameObject& top = BodyObject(c);
  Collider2D::Placement now;
  const bool stamped = PlacementStamps(c, top, now.chain, now.scale);
  // Equal stamps answer without any matrix work; only when they differ, or none are kept, do the
  // values decide.
  if (stamped && c.placed_ && now == c.placedAt_) return false;
  return PlacementCompared(c, top, stamped, now.chain, now.scale);
}

bool Physics2D::PlacementCompared(Collider2D& c, const GameObject& top, bool stamped,
                                  uint64_t chain, uint64_t scale) const {
  // A new stamp says that something was written, not that it is different. Setting the same
  // position again ends here with equal values, and the new stamps are stored instead of a rebuild
  // being asked for.
  if (top.transform().lossyScale() != c.appliedScale_) return true;
  if (&c.gameObject() != &top && ChainBelow(c.gameObject(), top) != c.appliedChain_) return true;
  // Unchanged: the applied values compared equal, so they hold no NaN and the stamps stand.
  c.placed_ = stamped;
  c.placedAt_ = {chain, scale};
  return false;
}

int Physics2D::LayerOf(Collider2D& c) const {
  const int layer = c.gameObject().layer();
  // Comparing with seenLayer_ keeps a bad layer from being logged at each call: 40 gives one error
  // and then counts as Default. The mask shifts in the filter rely on the result being in range.
  if (layer != c.seenLayer_ && (layer < 0 || layer >= LayerTable::kCount))
    Log::Error(Where(c) + ": layer " + std::to_string(layer) +
               " is outside 0..31; the physics treats it as Default");
  c.seenLayer_ = layer;
  return layer >= 0 && layer < LayerTable::kCount ? layer : LayerTable::kDefault;
}

void Physics2D::BuildFixtures(Collider2D& c) {
  b2Body* body = c.Body();
  if (!body) return;
  // The list is scratch space shared by all builds, so it is cleared first. The fixtures made from
  // it are appended to c.fixtures_, which callers must have emptied before.
  ShapeList& shapes = *shapes_;
  shapes.Clear();
  c.applied_ = c.CurrentCommon();
  c.layer_ = LayerOf(c);
  CompositeCollider2D* composite = c.asComposite_;
  if (composite) {
    composite->sources_.clear();
    if (!c.attached_ || &c.attached_->gameObject() != &c.gameObject()) {
      if (!composite->warnedNoBody_)
        Log::Warning(Where(c) + " needs a Rigidbody2D on the same object; it has no shapes");
      composite->warnedNoBody_ = true;
      // Records the placement although nothing is built, so the next sync does not take it for a
      // change.
      FrameFor(c);
      return;
    }
    const ShapeFrame own = FrameFor(c);
    const Vector2 shift = Vector2(own.toBody * glm::vec4(0, 0, 0, 1));  // the composite's offset
    for (Collider2D* m : composite->members_) {
      m->applied_ = m->CurrentCommon();
      m->TakeShapeChange();
      ShapeFrame frame = FrameFor(*m);
      // Multiplied from the left, so the composite's offset shifts the member after its own scale
      // and chain, in body space.
      frame.toBody = glm::translate(glm::mat4(1), Vector3(shift, 0)) * frame.toBody;
      const size_t before = shapes.size();
      m->BuildShapes(frame, shapes);
      // One entry per piece: a box followed by a polygon split in three gives box, polygon,
      // polygon, polygon. The fixtures are created below in the same order, which keeps the two
      // lists parallel.
      composite->sources_.insert(composite->sources_.end(), shapes.size() - before, m);
    }
  } else {
    c.TakeShapeChange();
    c.BuildShapes(FrameFor(c), shapes);
  }

  b2FixtureDef def;
  def.density = Checked(c, "density", c.density, 0, 0);
  def.friction = Checked(c, "friction", c.sharedMaterial.friction, 0, 0);
  def.restitution = Checked(c, "bounciness", c.sharedMaterial.bounciness, 0, 0);
  def.isSensor = c.isTrigger;
  // For merged pieces this is the composite, not the member, so the tracker counts their contacts
  // under the composite.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  c.fixtures_.reserve(shapes.size());
  for (const Shape2D& shape : shapes.shapes()) {
    // CreateFixture clones the shape, so the scratch list may be reused for the next collider.
    def.shape = &AsShape(shape);
    c.fixtures_.push_back(body->CreateFixture(&def));
  }
  // Adding fixtures can make Box2D recompute the mass from their densities, so the mass set on the
  // body is put back.
  if (c.attached_) ApplyMass(*c.attached_);
}

void Physics2D::DestroyFixtures(Collider2D& c) {
  if (c.fixtures_.empty()) return;
  b2Body* body = c.Body();
  for (b2Fixture* f : c.fixtures_) body->DestroyFixture(f);
  c.fixtures_.clear();
  if (c.asComposite_) c.asComposite_->sources_.clear();
  if (c.attached_ && c.attached_->body_) ApplyMass(*c.attached_);
}

void Physics2D::UpdateMaterial(Collider2D& c) {
  c.applied_ = c.CurrentCommon();
  const float density = Checked(c, "density", c.density, 0, 0);
  const float friction = Checked(c, "friction", c.sharedMaterial.friction, 0, 0);
  const float bounciness = Checked(c, "bounciness", c.sharedMaterial.bounciness, 0, 0);
  for (b2Fixture* f : c.fixtures_) {
    // Changing the fixtures in place keeps their contacts, which a rebuild would end. SetDensity
    // does not touch the body's mass; ApplyMass at the end brings the new density in.
    f->SetDensity(density);
    f->SetFriction(friction);
    f->SetRestitution(bounciness);
  }
  b2Body* body = c.Body();
  if (!body) return;
  // Touching contacts mix the surfaces once; mix them again.
  for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
    if (Collider2D::FromFixture(e->contact->GetFixtureA()) != &c &&
        Collider2D::FromFixture(e->contact->GetFixtureB()) != &c)
      continue;
    e->contact->ResetFriction();
    e->contact->ResetRestitution();
  }
  if (c.attached_) ApplyMass(*c.attached_);
}

void Physics2D::ApplyMass(Rigidbody2D& rb) const {
  b2Body* b = rb.body_;
  if (!b || b->GetType() != b2_dynamicBody) return;
  // Starts from the mass, centre and inertia that the densities give. With useAutoMass that is the
  // result; otherwise the centre and spread stay and are scaled to the set mass.
  b->ResetMassData();
  if (rb.applied_.useAutoMass) return;
  const float m = MassOf(rb.applied_.mass);
  b2MassData md;
  b->GetMassData(&md);
  b2Vec2 center = md.center;
  float central;  // rotational inertia about the centre of mass
  if (md.mass > 0) {
    // GetMassData gives the inertia about the body's origin, so the shift to the centre is taken
    // off before scaling. A 2 by 1 box of density 1 centred at (3,0) has mass 2 and I 18.83; less
    // 2 * 9 that is 0.83, and a set mass of 6 makes it 2.5.
    central = (md.I - md.mass * b2Dot(center, center)) * (m / md.mass);
  } else {  // no area (edges only, or nothing): a unit square's spread
    center.SetZero();
    // A square of side 1 has m * (1 + 1) / 12 about its centre, which is m / 6.
    central = m / 6;
  }
  // Box2D subtracts m * |c|^2 again; keep the difference clear of float rounding.
  central = std::max(central, 1e-5f * (m * b2Dot(center, center) + 1e-6f));
  md.mass = m;
  md.center = center;
  // Moves the inertia back to the origin, where SetMassData expects it. The lower limit above
  // matters far out: with mass 1 and a centre 1000 units away the shift adds a million, where
  // floats are 0.0625 apart, and a small central part would be rounded away.
  md.I = central + m * b2Dot(center, center);
  b->SetMassData(&md);
}

// ---- the sync pass ------------------------------------------------------------------------

void Physics2D::SyncTransforms() {
  // The order counts: the gaps are closed first, bodies get their settings and poses before their
  // colliders are looked at, and the collider pass marks the composites that the flush at the end
  // rebuilds.
  Compact();
  stepWork_ = false;
  for (size_t i = 0; i < bodies_.size(); ++i) {
    if (Rigidbody2D* rb = bodies_[i]) {
      SyncBody(*rb);
      stepWork_ = stepWork_ || NeedsStepWork(*rb);
    }
  }
  for (size_t i = 0; i < colliders_.size(); ++i)
    if (Collider2D* c = colliders_[i]) SyncCollider(*c);
  FlushComposites();
}

void Physics2D::Compact() {
  if (holes_ == 0) return;
  auto squeeze = [](auto& list) {
    size_t w = 0;
    // Keeps the order and renumbers: [A, empty, C] becomes [A, C], and C's index_ goes from 2 to
    // 1.
    for (size_t r = 0; r < list.size(); ++r) {
      if (!list[r]) continue;
      list[w] = list[r];
      list[w]->index_ = w;
      ++w;
    }
    list.resize(w);
  };
  squeeze(bodies_);
  squeeze(colliders_);
  holes_ = 0;
}

void Physics2D::SyncBody(Rigidbody2D& rb) {
  if (rb.Current() != rb.applied_) ApplySettings(rb, false);
  const GameObject& o = rb.gameObject();
  const uint64_t stamp = StampsOf(o).placement;
  if (stamp == rb.seenStamp_) return;  // not written since the pose was last taken
  FollowTransform(rb, stamp);
}

void Physics2D::FollowTransform(Rigidbody2D& rb, uint64_t stamp) {
  Vector3 p;
  Quaternion q;
  PoseOf(rb.gameObject(), p, q);
  // Written, but with the same values: only the new stamp is taken over, and a sleeping body is
  // left asleep.
  if (p == rb.lastPosition_ && q == rb.lastRotation_) {
    rb.seenStamp_ = stamp;
    return;
  }
  PlaceBody(rb, p, q);
}

void Physics2D::PlaceBody(Rigidbody2D& rb, const Vector3& p, const Quaternion& q) {
  if (!Finite(p) || !Finite(q)) {
    Log::Error(Where(rb) + ": the transform is not finite; the body stays where it is");
    // Stored although it is refused. An infinite pose then compares equal at the next sync and is
    // not logged again, while one with NaN equals nothing and is reported each time.
    rb.lastPosition_ = p;
    rb.lastRotation_ = q;
    rb.seenStamp_ = Transform::kNoStamp;
    return;
  }
  b2Body& b = *rb.body_;
  // A jump, not a movement: the velocity stays as it was and nothing on the way is hit.
  b.SetTransform(b2Vec2(p.x, p.y), ZAngle(q));
  if (b.GetType() != b2_staticBody) b.SetAwake(true);
  // The locks move along; otherwise AfterStep would pull a frozen body back to where it stood
  // before.
  rb.locked_ = Vector2(p.x, p.y);
  rb.lastPosition_ = p;
  rb.lastRotation_ = q;
  rb.seenStamp_ = StampsOf(rb.gameObject()).placement;
  rb.lastBodyPosition_ = V(b.GetPosition());
  rb.lastBodyAngle_ = b.GetAngle();
}

void Physics2D::ApplySettings(Rigidbody2D& rb, bool all) {
  const Rigidbody2D::Settings now = rb.Current();
  const Rigidbody2D::Settings was = rb.applied_;
  if (!all && now == was) return;
  rb.applied_ = now;
  b2Body& b = *rb.body_;
  // Changing the type or the fixed rotation makes Box2D compute the mass from the densities again,
  // so both ask for ApplyMass below, just as a changed mass does.
  bool mass = all || now.mass != was.mass || now.useAutoMass != was.useAutoMass;
  if (all || now.bodyType != was.bodyType) {
    ContactTracker::Quiet quiet(*contacts_);  // Box2D drops the contacts; they come back
    b.SetType(ToB2(now.bodyType));
    mass = true;
  }
  // The result is dropped because ApplyMass replaces a bad mass through MassOf.
  if (all || now.mass != was.mass) Checked(rb, "mass", now.mass, kMinMass, kMinMass);  // logs
  if (all || now.gravityScale != was.gravityScale)
    b.SetGravityScale(Checked(rb, "gravityScale", now.gravityScale, kAny, 1));
  if (all || now.drag != was.drag) b.SetLinearDamping(Checked(rb, "drag", now.drag, 0, 0));
  if (all || now.angularDrag != was.angularDrag)
    b.SetAngularDamping(Checked(rb, "angularDrag", now.angularDrag, 0, 0));
  if (all || now.constraints != was.constraints) {
    const bool freezeRotation = HasFlag(now.constraints, RigidbodyConstraints2D::FreezeRotation);
    if (freezeRotation != b.IsFixedRotation()) {
      b.SetFixedRotation(freezeRotation);
      mass = true;
    }
    // A lock newly set holds the coordinate the body has now.
    const b2Vec2 p = b.GetPosition();
    if (!HasFlag(was.constraints, RigidbodyConstraints2D::FreezePositionX)) rb.locked_.x = p.x;
    if (!HasFlag(was.constraints, RigidbodyConstraints2D::FreezePositionY)) rb.locked_.y = p.y;
  }
  // Disabling a body ends its contacts. No Quiet is held here, so their exits are queued at once.
  if (all || now.simulated != was.simulated) b.SetEnabled(now.simulated);
  if (mass) ApplyMass(rb);
}

void Physics2D::SyncHost(Collider2D& c) {
  const GameObject& o = c.gameObject();
  const uint64_t stamp = StampsOf(o).placement;
  if (stamp == c.hostStamp_) return;
  Vector3 p;
  Quaternion q;
  PoseOf(o, p, q);
  // The same scheme as for bodies: equal stamps end the check early, and a pose with NaN keeps no
  // stamp, so it is compared again at each sync.
  c.hostStamp_ = SelfEqual(p) && SelfEqual(q) ? stamp : Transform::kNoStamp;
  if (p == c.hostPosition_ && q == c.hostRotation_) return;
  // Stored before the check, so an infinite pose is logged once and not at each sync.
  c.hostPosition_ = p;
  c.hostRotation_ = q;
  if (Finite(p) && Finite(q))
    c.host_->SetTransform(b2Vec2(p.x, p.y), ZAngle(q));
  else
    Log::Error(Where(c) + ": the transform is not finite; the collider stays where it is");
}

void Physics2D::SyncCollider(Collider2D& c) {
  // Tells the tracker before the steps; until then PreSolve returns at once for each contact.
  if (c.surfaceSpeed != 0) contacts_->CarrySurfaces();
  if (c.host_) SyncHost(c);
  // seenLayer_ is the object's own value, layer_ the one in use. Going from 40 to 41 logs another
  // error, but both count as Default, so nothing is filtered again.
  if (c.gameObject().layer() != c.seenLayer_) {
    const int layer = LayerOf(c);
    if (layer != c.layer_) {
      c.layer_ = layer;
      for (b2Fixture* f : c.fixtures_) f->Refilter();
    }
  }

  bool rebuild = c.TakeShapeChange();
  const Collider2D::Common now = c.CurrentCommon();
  if (now != c.applied_) {
    const Collider2D::Common was = c.applied_;
    if (now.usedByComposite != was.usedByComposite) {
      ContactTracker::Quiet quiet(*contacts_);
      // Joining or leaving a composite changes which collider owns the fixtures, so c is detached
      // and attached anew. That builds whatever is needed, which is why the other checks are
      // skipped.
      Detach(c);
      Attach(c);
      return;
    }
    if (now.isTrigger != was.isTrigger || now.offset != was.offset) {
      // applied_ is not updated here, because BuildFixtures does that; for a member it happens
      // when its composite is rebuilt at the end of this sync.
      rebuild = true;
    } else if (c.composite_) {
      c.applied_ = now;  // a member's surface is the composite's
    } else {
      UpdateMaterial(c);
    }
  }
  // Once a rebuild is decided the placement need not be compared, since FrameFor records it afresh
  // while building.
  if (!rebuild && !PlacementChanged(c)) return;
  if (c.composite_) {
    MarkDirty(*c.composite_);
  } else if (c.asComposite_) {
    MarkDirty(*c.asComposite_);
  } else {
    // The old fixtures are gone before the new ones exist, so their contacts end in between; Quiet
    // lets the pairs wait for the new shapes.
    ContactTracker::Quiet quiet(*contacts_);
    DestroyFixtures(c);
    BuildFixtures(c);
  }
}

}  // namespace ink
