#pragma once
// Keys and chests. A QW_Key lies in the level; when the hero bumps into it, it flies to its chest
// (or the first active chest found) and unlocks it. Lava destroys a key and loses the level. A
// QW_Chest is a locked barrier: unlocking plays its lock animations, then removes it.

#include <vector>

#include "game/level/character_contact.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ink {
class BoxCollider2D;
class Collider2D;
class Rigidbody2D;
class Tweener;
class TweenPosition;
class TweenScale;
}  // namespace ink

namespace inkpaw {

class QW_Liquid;

class QW_Chest : public ink::Component {
  INK_COMPONENT(QW_Chest, ink::Component)

 public:
  // Layout values for level authoring; nothing reads them at run time.
  float LENGTH = 1;
  float WIDTH = 0.1f;
  ink::Ref<ink::BoxCollider2D> coll2D;
  ink::Ref<ink::GameObject> wallModel;
  // The lock animations, switched off until the unlock.
  std::vector<ink::Ref<ink::Tweener>> lockAnims;
  bool isUnlocked = false;

  // Once: after delay1 seconds the lock opens (sound, vibration, lock animations), after delay2
  // more the chest is gone.
  void Unlock(float delay1, float delay2);

 private:
  ink::Routine Unlock_Cor(float delay1, float delay2);
};

class QW_Key : public ink::Component, public QW_CharacterContact {
  INK_COMPONENT(QW_Key, ink::Component)

 public:
  ink::Ref<QW_Chest> chest;  // empty: the first active chest in the scene
  ink::Ref<ink::Rigidbody2D> rb;
  ink::Ref<ink::Collider2D> collider;
  ink::Ref<ink::TweenPosition> tweenPos;  // the flight to the chest
  ink::Ref<ink::TweenScale> tweenScale;   // the change of size during the flight
  float durationMove = 1;                 // seconds of flight
  float delayAfterMove = 1;               // seconds at the chest before the key disappears
  ink::Vector3 keyOffsetChest{0, 0, 0};   // where the key ends, from the chest's position
  ink::Ref<ink::GameObject> explosion;    // shown when lava destroys the key

  // The hero took the key: it flies to the chest and opens it.
  void Take();

  // The hero bumping into a lying key takes it.
  void OnCharacterCollisionEnter(QW_Character& character,
                                 const ink::Collision2D& collision) override;

  void OnTriggerEnter2D(ink::Collider2D& other) final { Func_TriggerEntered(other); }

 protected:
  // Lava destroys the key and loses the level.
  virtual void Func_TriggerEntered(ink::Collider2D& other);

 private:
  ink::Routine Unlock_Cor();

  ink::Ref<QW_Liquid> _liquid;  // the liquid last entered
};

}  // namespace inkpaw
