#pragma once
// QW_SolidItem: a heavy body (a falling weight) that kills a character it hits at speedToKill or
// faster.

#include "game/level/character_contact.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ink {
class Collider2D;
class Collision2D;
class Rigidbody2D;
}  // namespace ink

namespace inkpaw {

class QW_SolidItem : public ink::Component, public QW_CharacterContact {
  INK_COMPONENT(QW_SolidItem, ink::Component)

 public:
  ink::Ref<ink::Collider2D> coll2D;
  ink::Ref<ink::Rigidbody2D> rb;
  float speedToKill = 0;
  // The body's speed measured in the last frame step.
  float currentSpeed = 0;

  // Kills the character it hits fast enough.
  void OnCharacterCollisionEnter(QW_Character& character,
                                 const ink::Collision2D& collision) override;

  void Update() override;
};

}  // namespace inkpaw
