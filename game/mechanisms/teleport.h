#pragma once

// Teleports come in pairs. Anything carrying a QW_TeleportingItem (a character, a drawn body, a
// falling object) that touches a teleport reappears at the partner's spawn point, standing still;
// a short guard keeps the partner from sending it straight back. Both teleports play their effect
// and the sound "teleport" plays. A teleport without a partner pairs with the other active
// teleport of the level on its first use.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/callback_list.h"

namespace ink {
class Collider2D;
class Collision2D;
class ParticleSystem;
class Rigidbody2D;
}  // namespace ink

namespace inkpaw {

class QW_TeleportingItem;

class QW_Teleport : public ink::Component {
  INK_COMPONENT(QW_Teleport, ink::Component)

 public:
  ink::Ref<QW_Teleport> target;            // the partner; empty: found on first use
  ink::Ref<ink::GameObject> spawnPoint;    // where items sent here are placed
  ink::Ref<ink::ParticleSystem> particle;  // the effect; may be empty
  ink::Ref<ink::Collider2D> collider;

  // Restarts the effect (children included); live particles finish.
  virtual void PlayEffect();
  // Sends the item to the partner, unless it just came out of this teleport.
  virtual void Teleport(QW_TeleportingItem* _item);
  // The partner: `target`, else the last other active teleport of the level (with the log lines
  // of a missing or ambiguous partner); nullptr when there is none. Beams go through it too.
  QW_Teleport* ResolvePartner();

  void OnTriggerEnter2D(ink::Collider2D& other) final { Func_TriggerEntered(other); }
  void OnCollisionEnter2D(const ink::Collision2D& collision) final {
    Func_CollisionBegan(collision);
  }

 protected:
  virtual void Func_TriggerEntered(ink::Collider2D& other);
  virtual void Func_CollisionBegan(const ink::Collision2D& collision);

 private:
  void TouchedBy(const ink::Collider2D& other);

  ink::Ref<QW_TeleportingItem> _teleportingItem;  // the item last touched
};

class QW_TeleportingItem : public ink::Component {
  INK_COMPONENT(QW_TeleportingItem, ink::Component)

 public:
  float reverseTeleportDelay = 0.1f;  // seconds of level time of the guard after a trip
  ink::Ref<QW_Teleport> lastTp_from;
  ink::Ref<QW_Teleport> lastTp_to;
  ink::Ref<ink::Rigidbody2D> rb;   // empty: the body on the same object, looked up on first use
  ink::CallbackList onTeleported;  // after every trip (a mover's OnTeleported)

  // Moves the item to the spawn point of `to`, stopped, and guards it against `to`.
  virtual void Teleport(QW_Teleport* from, QW_Teleport* to);
  // False only while the guard runs against `from`, the teleport of the last arrival.
  virtual bool IsCanTeleport(QW_Teleport* from, QW_Teleport* to) const;

  float reverseTeleportTimer() const { return _reverseTeleportTimer; }
  // True in the frame of a trip: an item with several colliders touches a teleport with each of
  // them in one physics step, and makes one trip.
  bool TeleportedThisFrame() const;

  void Update() override;

 private:
  float _reverseTeleportTimer = 0;
  int64_t _tripFrame = -1;  // the engine frame of the last trip
};

}  // namespace inkpaw
