/*
 * Carries items between paired teleports. Trigger and collision callbacks both end in TouchedBy,
 * which finds the item on the touching collider and calls the teleport's own Teleport; that one
 * checks the guard, finds the partner, plays the effects and lets the item move itself. The item
 * holds the state that stops repeats: the frame of its last trip, its last destination and a timer
 * that its Update counts down.
 */
#include "game/mechanisms/teleport.h"

#include "game/level/level.h"
#include "game/level/level_delta_time.h"
#include "game/level/level_services.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/particle_system.h"
#include "shell/sounds.h"

namespace inkpaw {

// ---- QW_Teleport ----------------------------------------------------------------------------

void QW_Teleport::PlayEffect() {
  ink::ParticleSystem* effect = particle.get();
  if (!effect) return;
  effect->Stop(true, false);
  effect->Play(true);
}

void QW_Teleport::Func_TriggerEntered(ink::Collider2D& other) {
  TouchedBy(other);
}

void QW_Teleport::Func_CollisionBegan(const ink::Collision2D& collision) {
  if (collision.collider) TouchedBy(*collision.collider);
}

void QW_Teleport::TouchedBy(const ink::Collider2D& other) {
  // A collider without the component gives null, which also clears the item remembered from an
  // earlier touch.
  _teleportingItem.Reset(other.GetComponent<QW_TeleportingItem>());
  QW_TeleportingItem* item = _teleportingItem.get();
  if (item && !item->TeleportedThisFrame()) Teleport(item);
}

void QW_Teleport::Teleport(QW_TeleportingItem* _item) {
  // The guard is asked before the partner is looked up, so a refused touch neither searches the
  // level nor logs or plays anything. The target may still be empty at this point.
  if (!_item || !_item->IsCanTeleport(this, target.get())) return;
  QW_Teleport* partner = ResolvePartner();
  if (!partner) return;
  PlayEffect();
  partner->PlayEffect();
  if (QW_SoundController* sounds = QW_SoundController::Instance())
    sounds->Play(sounds->teleport, false);
  _item->Teleport(this, partner);
}

QW_Teleport* QW_Teleport::ResolvePartner() {
  // A found partner is kept in target, so the search runs once; when none is found, the next use
  // searches again.
  if (target) return target.get();
  ink::Log::Info("Carefull: target == null");
  QW_LevelServices* services = QW_LevelServices::Instance();
  const QW_Level* level = services ? services->level() : nullptr;
  if (level) {
    for (QW_Teleport* other : level->GetComponentsInChildren<QW_Teleport>()) {
      if (other == this) continue;
      // The loop goes on after a match, and each further teleport replaces the one before: with
      // three others there are two error lines and the third is kept.
      if (target) ink::Log::Error("A lot of Teleports On Level!");
      target = other;
    }
  }
  if (!target) ink::Log::Error("Can't Find Other Teleport On Level!");
  return target.get();
}

INK_REFLECT(QW_Teleport) {
  type.Field("target", &QW_Teleport::target)
      .Field("spawnPoint", &QW_Teleport::spawnPoint)
      .Field("particle", &QW_Teleport::particle)
      .Field("collider", &QW_Teleport::collider);
  type.Method("PlayEffect", &QW_Teleport::PlayEffect);
}

// ---- QW_TeleportingItem ---------------------------------------------------------------------

bool QW_TeleportingItem::IsCanTeleport(QW_Teleport* from, QW_Teleport* /*to*/) const {
  // Only the teleport of the last arrival is blocked. After a trip from A to B, B refuses the item
  // until the timer runs out, while a third teleport takes it at once.
  return !(lastTp_to.get() == from && _reverseTeleportTimer > 0);
}

void QW_TeleportingItem::Teleport(QW_Teleport* from, QW_Teleport* to) {
  lastTp_from = from;
  lastTp_to = to;
  _tripFrame = engine().time().frameCount();
  _reverseTeleportTimer = reverseTeleportDelay;
  // Without a spawn point the item stays where it is, but the guard, the stop and the callbacks
  // below still apply.
  if (const ink::GameObject* spawn = to ? to->spawnPoint.get() : nullptr)
    transform().SetPosition(spawn->transform().position());
  if (!rb) rb = GetComponent<ink::Rigidbody2D>();
  if (ink::Rigidbody2D* body = rb.get()) {
    // The old velocity would otherwise carry the item on from the spawn point.
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
  // Raised last, so listeners find the item already placed and stopped.
  onTeleported.Invoke();
}

bool QW_TeleportingItem::TeleportedThisFrame() const {
  return _tripFrame == engine().time().frameCount();
}

void QW_TeleportingItem::Update() {
  // Runs on level time, so the guard lasts longer when the level is slowed. The timer may end a
  // little below 0, which the guard reads as run out.
  if (_reverseTeleportTimer > 0) _reverseTeleportTimer -= QW_LevelDeltaTime::deltaTime_st;
}

INK_REFLECT(QW_TeleportingItem) {
  type.Field("reverseTeleportDelay", &QW_TeleportingItem::reverseTeleportDelay)
      .Field("lastTp_from", &QW_TeleportingItem::lastTp_from)
      .Field("lastTp_to", &QW_TeleportingItem::lastTp_to)
      .Field("rb", &QW_TeleportingItem::rb)
      .Field("onTeleported", &QW_TeleportingItem::onTeleported);
}

}  // namespace inkpaw
