#pragma once
// QW_Wall is a plain block; QW_Jumper a wall that throws what lands on it along its up axis.

#include "game/level/character_contact.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace ink {
class BoxCollider2D;
class Collision2D;
class TweenPosition;
}  // namespace ink

namespace inkpaw {

// A plain block; the layout values serve level authoring only.
class QW_Wall : public ink::Component {
  INK_COMPONENT(QW_Wall, ink::Component)

 public:
  float SIZE_X = 0.5f;
  float SIZE_Y = 0.5f;
  ink::Ref<ink::BoxCollider2D> coll2D;
  ink::Ref<ink::GameObject> wallModel;
};

// A pad that throws what lands on it along its up axis, with transform().up() times `force`:
// characters through their contact rule; other bodies push themselves off it and call OnJump().
class QW_Jumper : public QW_Wall, public QW_CharacterContact {
  INK_COMPONENT(QW_Jumper, QW_Wall)

 public:
  QW_Jumper();

  // Throws the character that lands on it, and turns it the way it is thrown.
  void OnCharacterCollisionEnter(QW_Character& character,
                                 const ink::Collision2D& collision) override;

  float force = 200;
  ink::Ref<ink::TweenPosition> tweenJump;  // the pad's bounce

  // Replays the pad's bounce from its beginning.
  void OnJump();
};

}  // namespace inkpaw
