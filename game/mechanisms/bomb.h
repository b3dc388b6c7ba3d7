#pragma once
// Bombs and what they reach. A QW_Bomb is a body that explodes when it bumps into a bomb target
// (or when a beam ends on it); its blast reaches every bomb target with a collider within
// explosionRadius. A bomb that lands on a jumper pad is thrown like a character. A QW_BombTarget
// runs the callbacks of its level data when a blast reaches it (a spike's DestroyByBomb, say);
// QW_BombTarget_Character also kills its character.

#include <vector>

#include "game/level/beam_target.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/callback_list.h"

namespace ink {
class Collider2D;
class Collision2D;
class Rigidbody2D;
}  // namespace ink

namespace inkpaw {

class QW_Bomb;
class QW_Character;
class QW_Jumper;

class QW_BombTarget : public ink::Component {
  INK_COMPONENT(QW_BombTarget, ink::Component)

 public:
  ink::CallbackList onBombDestroy;

  // A blast reached the target: runs onBombDestroy in order.
  virtual void DestroyByBomb(QW_Bomb* _bomb);
};

class QW_BombTarget_Character : public QW_BombTarget {
  INK_COMPONENT(QW_BombTarget_Character, QW_BombTarget)

 public:
  ink::Ref<QW_Character> character;  // empty: the character on the same object

  // Runs the callbacks, then kills the character.
  void DestroyByBomb(QW_Bomb* _bomb) override;
};

class QW_Bomb : public ink::Component, public QW_BeamTarget {
  INK_COMPONENT(QW_Bomb, ink::Component)

 public:
  float explosionRadius = 1;
  ink::Ref<ink::GameObject> explosionObj;  // the effect, shown under the level root for 10 s
  ink::Ref<ink::Rigidbody2D> rb;           // pushed by jumper pads
  bool isExploded = false;

  // Goes off once: sound, effect, the bomb disappears and its blast reaches the targets around.
  void Explosion();
  // A beam ending on the bomb sets it off.
  void OnBeamHit() override { Explosion(); }

  void OnCollisionEnter2D(const ink::Collision2D& collision) override;

 private:
  // Seconds the explosion effect stays.
  static constexpr float kEffectSeconds = 10;

  void ShowExplosion();
  void Blast();

  ink::Ref<QW_BombTarget> _bombTarget;  // found on the collider last bumped into
  ink::Ref<QW_Jumper> _jumper;
  std::vector<ink::Collider2D*> _hits;  // this blast's colliders; only within Blast
};

}  // namespace inkpaw
