/*
 * Turns a QW_Player's contact with a key into an opened chest. Take starts the key's coroutine,
 * which finds the chest, freezes the key, starts its tweens and gives the chest the same two
 * delays it then waits for itself, so key and chest disappear together. Lava takes another way
 * out: the key goes inactive at once and a loss is reported.
 */
#include "game/mechanisms/key.h"

#include "game/characters/character.h"
#include "game/level/level_services.h"
#include "game/mechanisms/liquid.h"
#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "shell/settings.h"
#include "shell/sounds.h"

namespace inkpaw {

namespace {
constexpr float kKeyDestroyedDelay = 1.5f;

// The source is named by member pointer, so callers need not check for the controller; without one
// nothing plays.
void Play(SourceRef QW_SoundController::*source) {
  if (QW_SoundController* sounds = QW_SoundController::Instance())
    sounds->Play(sounds->*source, false);
}
}  // namespace

// ---- QW_Chest -------------------------------------------------------------------------------

void QW_Chest::Unlock(float delay1, float delay2) {
  if (isUnlocked) return;
  StartCoroutine(Unlock_Cor(delay1, delay2));
}

ink::Routine QW_Chest::Unlock_Cor(float delay1, float delay2) {
  // Set before the first wait, so a further Unlock during the delays returns at its check instead
  // of starting a second countdown.
  isUnlocked = true;
  co_await ink::WaitForSeconds(delay1);
  Play(&QW_SoundController::openChest);
  Vibration::Vibrate(engine(), 30);
  for (const ink::Ref<ink::Tweener>& anim : lockAnims)
    if (ink::Tweener* tween = anim.get()) tween->SetEnabled(true);
  co_await ink::WaitForSeconds(delay2);
  gameObject().SetActive(false);
}

INK_REFLECT(QW_Chest) {
  type.Field("LENGTH", &QW_Chest::LENGTH)
      .Field("WIDTH", &QW_Chest::WIDTH)
      .Field("coll2D", &QW_Chest::coll2D)
      .Field("wallModel", &QW_Chest::wallModel)
      .Field("lockAnims", &QW_Chest::lockAnims)
      .Field("isUnlocked", &QW_Chest::isUnlocked);
}

// ---- QW_Key ---------------------------------------------------------------------------------

void QW_Key::OnCharacterCollisionEnter(QW_Character& character,
                                       const ink::Collision2D& /*collision*/) {
  // Only a lying key: once taken its collider is off, and a second collider of the hero that
  // touched it in the same step changes nothing.
  const ink::Collider2D* own = collider.get();
  if (dynamic_cast<QW_Player*>(&character) && (!own || own->enabled())) Take();
}

void QW_Key::Take() {
  Play(&QW_SoundController::takeKey);
  StartCoroutine(Unlock_Cor());
}

ink::Routine QW_Key::Unlock_Cor() {
  if (!chest) {
    chest = engine().FindObjectOfType<QW_Chest>();
    if (!chest) ink::Log::Error("Can't Find Chest On Scene!");
  }
  // Body and collider are taken out before the flight, so that physics does not disturb the
  // tween's path.
  if (ink::Rigidbody2D* body = rb.get()) body->bodyType = ink::RigidbodyType2D::Static;
  if (ink::Collider2D* own = collider.get()) own->SetEnabled(false);
  QW_Chest* target = chest.get();
  if (!target) co_return;

  if (ink::TweenPosition* flight = tweenPos.get()) {
    flight->from = transform().localPosition();
    // The end is worked out in world space, but the tween runs in local space. With an unrotated,
    // unscaled parent at (2,0,0), a chest at (5,1,0) and no offset, `to` becomes (3,1,0).
    const ink::Vector3 end = target->transform().position() + keyOffsetChest;
    const ink::Transform* parent = transform().parent();
    flight->to = parent ? parent->InverseTransformPoint(end) : end;
    flight->duration = durationMove;
    flight->ResetToBeginning();
    flight->PlayForward();
  }
  if (ink::TweenScale* size = tweenScale.get()) {
    size->duration = durationMove;
    size->ResetToBeginning();
    size->PlayForward();
  }
  // With both delays at 1, the chest opens after 1 s as the flight ends, and key and chest go
  // after 2 s.
  target->Unlock(durationMove, delayAfterMove);
  co_await ink::WaitForSeconds(durationMove + delayAfterMove);
  gameObject().SetActive(false);
}

void QW_Key::Func_TriggerEntered(ink::Collider2D& other) {
  _liquid.Reset(other.GetComponentInParent<QW_Liquid>());
  const QW_Liquid* liquid = _liquid.get();
  if (!liquid || !liquid->isCanDestroyKey()) return;
  gameObject().SetActive(false);
  // The effect leaves the key's tree, or it would stay hidden with the inactive key. An effect
  // that is the key itself is skipped, since activating it would bring the key back.
  if (ink::GameObject* effect = explosion.get(); effect && effect != &gameObject()) {
    effect->SetParent(QW_LevelServices::LevelRoot(), true);
    effect->SetActive(true);
  }
  Play(&QW_SoundController::lavaDeath);
  if (QW_LevelServices* services = QW_LevelServices::Instance())
    services->ReportGameOver(false, QW_GameOver_GameOverType::Lose_KeyDestroyed,
                             kKeyDestroyedDelay);
}

INK_REFLECT(QW_Key) {
  type.Field("chest", &QW_Key::chest)
      .Field("rb", &QW_Key::rb)
      .Field("collider", &QW_Key::collider)
      .Field("tweenPos", &QW_Key::tweenPos)
      .Field("tweenScale", &QW_Key::tweenScale)
      .Field("durationMove", &QW_Key::durationMove)
      .Field("delayAfterMove", &QW_Key::delayAfterMove)
      .Field("keyOffsetChest", &QW_Key::keyOffsetChest)
      .Field("explosion", &QW_Key::explosion);
  type.Method("Take", &QW_Key::Take);
}

}  // namespace inkpaw
