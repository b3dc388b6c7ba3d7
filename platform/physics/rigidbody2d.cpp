/*
 * Gives game code access to one Box2D body, which Physics2D adds and removes as the component is
 * enabled and disabled. While registered, most calls go through Sync() first, so changed settings
 * are applied before the body is read or written. Without a body, velocity and pose come from
 * stored values and the transform, and forces are dropped. Setters refuse values that are not
 * finite before changing anything. Angles are degrees for callers and radians in Box2D.
 */
#include "platform/physics/rigidbody2d.h"

#include <string>

#include <box2d/box2d.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/physics_math.h"

namespace ink {
namespace {

bool CheckFinite(const Rigidbody2D& rb, const char* call, const Vector2& v) {
  if (Finite(v)) return true;
  Log::Error("Rigidbody2D." + std::string(call) + " on '" + rb.gameObject().Path() +
             "': the value (" + std::to_string(v.x) + ", " + std::to_string(v.y) +
             ") is not finite; ignored");
  return false;
}

// Zero is always finite, so `v` alone decides; the log shows the pair, as in (inf, 0.000000).
bool CheckFinite(const Rigidbody2D& rb, const char* call, float v) {
  return CheckFinite(rb, call, Vector2(v, 0));
}

}  // namespace

Rigidbody2D::~Rigidbody2D() {
  if (physics_) physics_->RemoveBody(*this);
}

void Rigidbody2D::OnEnable() {
  if (physics_) return;
  // Without a Physics2D system the component stays unregistered and keeps working from its stored
  // values.
  if (Physics2D* physics = engine().GetSystem<Physics2D>()) physics->AddBody(*this);
}

void Rigidbody2D::OnDisable() {
  if (!physics_) return;
  // Enabled again, the body goes on as it was moving.
  velocity_ = V(body_->GetLinearVelocity());
  // Both velocities must be read before RemoveBody, while the body still exists.
  angularVelocity_ = body_->GetAngularVelocity() * kRad2Deg;
  physics_->RemoveBody(*this);
}

Rigidbody2D* Rigidbody2D::FromBody(const b2Body* body) {
  if (!body) return nullptr;
  // The user data has to hold the address of a Rigidbody2D or 0, since the cast checks nothing; 0
  // comes out as null.
  return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// Const so that getters can call it, yet it may change the body: after `mass = 5`, reading
// currentMass() first applies the new mass.
bool Rigidbody2D::Sync() const {
  if (!physics_) return false;
  physics_->ApplySettings(const_cast<Rigidbody2D&>(*this), false);
  return true;
}

Vector2 Rigidbody2D::velocity() const {
  return Sync() ? V(body_->GetLinearVelocity()) : velocity_;
}

void Rigidbody2D::SetVelocity(const Vector2& v) {
  if (!CheckFinite(*this, "SetVelocity", v)) return;
  velocity_ = v;
  if (Sync()) body_->SetLinearVelocity(B(v));
}

float Rigidbody2D::angularVelocity() const {
  return Sync() ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!CheckFinite(*this, "SetAngularVelocity", degreesPerSecond)) return;
  angularVelocity_ = degreesPerSecond;
  if (Sync()) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

Vector2 Rigidbody2D::position() const {
  return Sync() ? V(body_->GetPosition()) : Vector2(transform().position());
}

float Rigidbody2D::rotation() const {
  return Sync() ? body_->GetAngle() * kRad2Deg : ZAngle(transform().rotation()) * kRad2Deg;
}

void Rigidbody2D::SetPosition(const Vector2& p) {
  if (!CheckFinite(*this, "SetPosition", p)) return;
  // Starts from the current position to keep z, which the 2D body does not have.
  Vector3 placed = transform().position();
  placed.x = p.x;
  placed.y = p.y;
  transform().SetPosition(placed);
  if (!Sync()) return;
  physics_->PlaceBody(*this, transform().position(), transform().rotation());
}

void Rigidbody2D::SetRotation(float degrees) {
  if (!CheckFinite(*this, "SetRotation", degrees)) return;
  if (!Sync()) {
    transform().SetRotation(ZRotation(degrees * kDeg2Rad));
    return;
  }
  body_->SetTransform(body_->GetPosition(), degrees * kDeg2Rad);
  // SetTransform does not wake a sleeping body, so that is done here; static bodies have no use
  // for it.
  if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
  transform().SetRotation(ZRotation(degrees * kDeg2Rad));
  physics_->Remember(*this);
}

void Rigidbody2D::MovePosition(const Vector2& p) {
  if (!CheckFinite(*this, "MovePosition", p)) return;
  // Steps do not move a static body, so it is placed at once, as is a component without a body.
  if (!Sync() || body_->GetType() == b2_staticBody) {
    SetPosition(p);
    return;
  }
  moving_ = true;
  // Only the target is noted here; a second call before the step replaces it. The body is woken
  // because Box2D does not move sleeping ones.
  moveTarget_ = p;
  body_->SetAwake(true);
}

void Rigidbody2D::MoveRotation(float degrees) {
  if (!CheckFinite(*this, "MoveRotation", degrees)) return;
  if (!Sync() || body_->GetType() == b2_staticBody) {
    SetRotation(degrees);
    return;
  }
  turning_ = true;
  turnTarget_ = degrees * kDeg2Rad;
  body_->SetAwake(true);
}

void Rigidbody2D::AddForce(const Vector2& force, ForceMode2D mode) {
  // The value is checked before Sync(), so a bad one is logged even when there is no body.
  if (!CheckFinite(*this, "AddForce", force) || !Sync()) return;
  // An impulse changes the velocity by impulse / mass: 6 on a mass of 2 adds 3 units per second.
  if (mode == ForceMode2D::Impulse)
    body_->ApplyLinearImpulseToCenter(B(force), true);
  else
    body_->ApplyForceToCenter(B(force), true);
}

void Rigidbody2D::AddForceAtPosition(const Vector2& force, const Vector2& worldPoint,
                                     ForceMode2D mode) {
  if (!CheckFinite(*this, "AddForceAtPosition", force) ||
      !CheckFinite(*this, "AddForceAtPosition", worldPoint) || !Sync())
    return;
  // Away from the centre of mass this also turns the body: a force of (0, 10) applied 2 units to
  // the right of it gives a torque of 2 * 10 = 20.
  if (mode == ForceMode2D::Impulse)
    body_->ApplyLinearImpulse(B(force), B(worldPoint), true);
  else
    body_->ApplyForce(B(force), B(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (!CheckFinite(*this, "AddTorque", torque) || !Sync()) return;
  if (mode == ForceMode2D::Impulse)
    body_->ApplyAngularImpulse(torque, true);
  else
    body_->ApplyTorque(torque, true);
}

float Rigidbody2D::currentMass() const {
  return Sync() ? body_->GetMass() : 0;
}

float Rigidbody2D::inertia() const {
  if (!Sync()) return 0;
  const b2Vec2 c = body_->GetLocalCenter();
  // Box2D gives the inertia about the body's origin, so the parallel axis term is taken off: 20
  // with a mass of 2 and a centre 3 units away leaves 20 - 2 * 9 = 2.
  return body_->GetInertia() - body_->GetMass() * b2Dot(c, c);  // about the centre of mass
}

Vector2 Rigidbody2D::centerOfMass() const {
  return Sync() ? V(body_->GetLocalCenter()) : Vector2(0);
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
  return Sync() ? V(body_->GetWorldCenter()) : Vector2(transform().position());
}

void Rigidbody2D::Sleep() {
  // Box2D zeroes the velocities and clears pending forces of a body put to sleep, so waking it
  // does not resume the motion.
  if (Sync()) body_->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
  if (Sync()) body_->SetAwake(true);
}

bool Rigidbody2D::IsAwake() const {
  // False without a body, so IsSleeping() is true for a disabled component.
  return Sync() && body_->IsAwake();
}

// Skips Sync(), so settings changed since the last call are not applied first. One touching
// collider is enough.
bool Rigidbody2D::IsTouching(const Collider2D& collider) const {
  if (!physics_) return false;
  for (const Collider2D* c : colliders_)
    if (physics_->contacts_->IsTouching(*c, collider)) return true;
  return false;
}

}  // namespace ink
