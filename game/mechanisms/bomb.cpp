/*
 * Runs a bomb from its trigger to its effect on the targets around it. A collision with a bomb
 * target, a beam or a callback leads to Explosion, which shows the effect, switches the bomb off
 * and calls DestroyByBomb on what Blast finds. Targets answer through their callback lists, and
 * the character variant adds a death. The isExploded flag makes all these ways in count once.
 */
#include "game/mechanisms/bomb.h"

#include "game/characters/character.h"
#include "game/level/level_services.h"
#include "game/mechanisms/wall.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/rigidbody2d.h"
#include "shell/sounds.h"

namespace inkpaw {

void QW_BombTarget::DestroyByBomb(QW_Bomb* /*_bomb*/) {
  onBombDestroy.Invoke();
}

INK_REFLECT(QW_BombTarget) {
  type.Field("onBombDestroy", &QW_BombTarget::onBombDestroy);
}

void QW_BombTarget_Character::DestroyByBomb(QW_Bomb* _bomb) {
  // The callbacks run before the death, and the character is looked up only after them, then kept
  // for later calls.
  QW_BombTarget::DestroyByBomb(_bomb);
  if (!character) character = GetComponent<QW_Character>();
  if (QW_Character* c = character.get()) {
    c->Death();
  } else {
    ink::Log::Error("character == null");
  }
}

INK_REFLECT(QW_BombTarget_Character) {
  type.Field("character", &QW_BombTarget_Character::character);
}

void QW_Bomb::Explosion() {
  if (isExploded) return;
  // Set before anything else, so a target whose callbacks set this bomb off again, such as a
  // second bomb in range, cannot start an endless chain.
  isExploded = true;
  if (QW_SoundController* sounds = QW_SoundController::Instance())
    sounds->Play(sounds->bombExplosion, false);
  // The effect is moved out before the bomb is deactivated; as a child of the bomb it would be
  // hidden with it.
  ShowExplosion();
  gameObject().SetActive(false);
  Blast();
}

void QW_Bomb::ShowExplosion() {
  ink::GameObject* effect = explosionObj.get();
  if (!effect) return;
  // Otherwise the bomb itself would be moved, shown again and destroyed as its own effect.
  if (effect == &gameObject()) {
    ink::Log::Error("QW_Bomb \"" + gameObject().Path() + "\": explosionObj cannot be the bomb");
    return;
  }
  // The effect outlives the bomb: it goes under the level root (the scene root outside a level).
  effect->SetParent(QW_LevelServices::LevelRoot(), true);
  effect->SetActive(true);
  engine().Destroy(effect, kEffectSeconds);
}

void QW_Bomb::Blast() {
  ink::Physics2D* physics = engine().GetSystem<ink::Physics2D>();
  if (!physics) return;
  const ink::Vector3 at = transform().position();
  physics->OverlapCircleNonAlloc({at.x, at.y}, explosionRadius, _hits);
  // A target's callbacks may remove colliders: each is looked up again through a handle.
  std::vector<ink::Ref<ink::Collider2D>> hits(_hits.begin(), _hits.end());
  _hits.clear();
  // Works per collider, so a target with two colliders in the list is called twice. A collider
  // removed by an earlier target gives an empty handle and is skipped.
  for (const ink::Ref<ink::Collider2D>& hit : hits) {
    ink::Collider2D* collider = hit.get();
    _bombTarget.Reset(collider ? collider->GetComponent<QW_BombTarget>() : nullptr);
    if (QW_BombTarget* target = _bombTarget.get()) target->DestroyByBomb(this);
  }
  _bombTarget.Reset();
}

void QW_Bomb::OnCollisionEnter2D(const ink::Collision2D& collision) {
  if (isExploded || !collision.collider) return;
  const ink::Collider2D& other = *collision.collider;
  // Bomb targets are tested first, so an object that is both target and jumper sets the bomb off
  // instead of throwing it.
  _bombTarget.Reset(other.GetComponent<QW_BombTarget>());
  if (_bombTarget) {
    Explosion();
    return;
  }
  _jumper.Reset(other.GetComponent<QW_Jumper>());
  if (QW_Jumper* jumper = _jumper.get()) {
    const ink::Vector3 up = jumper->transform().up();
    // The push follows the pad's own up direction: an up of (0, 1) and a force of 300 give (0,
    // 300). Without a body the pad still gets OnJump.
    if (ink::Rigidbody2D* body = rb.get()) body->AddForce(ink::Vector2(up.x, up.y) * jumper->force);
    jumper->OnJump();
  }
}

INK_REFLECT(QW_Bomb) {
  type.Field("explosionRadius", &QW_Bomb::explosionRadius)
      .Field("explosionObj", &QW_Bomb::explosionObj)
      .Field("rb", &QW_Bomb::rb)
      .Field("isExploded", &QW_Bomb::isExploded);
  type.Method("Explosion", &QW_Bomb::Explosion);
}

}  // namespace inkpaw
