/*
 * Makes a jumper pad throw a character. A contact pushes the character's body along the pad's up
 * axis, replays the pad's bounce and sets the mover's state by the sideways direction of the
 * throw.
 */
#include "game/mechanisms/wall.h"

#include "game/characters/character.h"
#include "game/characters/mover.h"
#include "platform/anim/tweens.h"
#include "platform/data/reflect.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"

namespace inkpaw {

INK_REFLECT(QW_Wall) {
  type.Field("SIZE_X", &QW_Wall::SIZE_X);
  type.Field("SIZE_Y", &QW_Wall::SIZE_Y);
  type.Field("coll2D", &QW_Wall::coll2D);
  type.Field("wallModel", &QW_Wall::wallModel);
}

QW_Jumper::QW_Jumper() {
  SIZE_X = 0.5f;
  SIZE_Y = 0.5f;
}

void QW_Jumper::OnCharacterCollisionEnter(QW_Character& character,
                                          const ink::Collision2D& /*collision*/) {
  // The pad's rotation sets the direction: turned 90 degrees counterclockwise, its up axis is (-1,
  // 0), so it throws to the left.
  const ink::Vector3 up = transform().up();
  QW_Mover* mover = character.mover.get();
  if (ink::Rigidbody2D* body = mover ? mover->rb.get() : nullptr)
    body->AddForce(ink::Vector2(up.x, up.y) * force);
  // Played even when the character has no mover or body to push.
  OnJump();
  // A pad pointing straight up has up.x 0 and leaves the state as it was.
  if (mover && up.x < 0) mover->SetState(Characker_MoveState::RotateLeft);
  if (mover && up.x > 0) mover->SetState(Characker_MoveState::RotateRight);
}

void QW_Jumper::OnJump() {
  ink::TweenPosition* tween = tweenJump.get();
  if (!tween) return;
  tween->ResetToBeginning();
  tween->PlayForward();
}

INK_REFLECT(QW_Jumper) {
  type.Field("force", &QW_Jumper::force);
  type.Field("tweenJump", &QW_Jumper::tweenJump);
  type.Method("OnJump", &QW_Jumper::OnJump);
}

}  // namespace inkpaw
