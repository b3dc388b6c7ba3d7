#pragma once
// QW_Mover: the walking state machine of a character. It imposes the horizontal walking speed
// on the character's body every frame (scaled by the level clock), turns the model between the
// two facings with a rotation tween, turns the character back when it makes no progress, tells
// the animator when the body starts falling or lands, and pauses itself while an animation
// plays. Characters and the animator request states through SetState.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/data/codecs.h"

namespace ink {
class Collider2D;
class Rigidbody2D;
class TweenRotation;
}  // namespace ink

namespace inkpaw {

class QW_Animator;
class QW_Character;

// A piece that holds a character up, such as a rope carrying it, implements this beside its
// component base. A character below such a piece does not start in its idle pose: the piece gives
// it the pose it hangs in.
class QW_CharacterHolder {
 public:
  virtual ~QW_CharacterHolder() = default;
};

enum class Characker_MoveState : int32_t {
  Stay = 0,
  MoveLeft = 1,
  MoveRight = 2,
  RotateLeft = 3,
  RotateRight = 4,
  InActive = 5,
  WaitAnimation = 6,
  UnWait = 7,
};
INK_ENUM(Characker_MoveState, Stay, MoveLeft, MoveRight, RotateLeft, RotateRight, InActive,
         WaitAnimation, UnWait)

class QW_Mover : public ink::Component {
  INK_COMPONENT(QW_Mover, ink::Component)

 public:
  // Local yaw of the turned object when facing left / right (89, not 90).
  static constexpr float kYawLeft = 89;
  static constexpr float kYawRight = -89;

  ink::Ref<QW_Character> character;
  ink::Ref<QW_Animator> animator;
  ink::Ref<ink::Rigidbody2D> rb;
  ink::Ref<ink::Collider2D> collider;
  Characker_MoveState state = Characker_MoveState::Stay;
  bool isEnableDynamicSpeed = false;
  float minVelocityX = 0.1f;
  float curDynamicSpeed = 1;
  float maxMultiplierSpeed = 2;
  float dynamicSpeedChangePlus = 1;
  float dynamicSpeedChangeMinus = 1;
  float moveSpeed = 1;
  float dontMoveTime = 0.1f;
  float dontMove_Timer = 0;
  int dontMoveFrames = 2;
  int dontMove_CurFrames = 0;
  float oldPosX = 0;
  float _velocityToFalling = -0.35f;
  ink::Vector2 oldVelocity{0, 0};
  // Turns the model; its end-of-tween callback list is bound to OnRotationTweenEnd.
  ink::Ref<ink::TweenRotation> tweenRot;
  bool isDebugLog = false;

  void SetState(Characker_MoveState newState);
  // The stuck step: counts a frame without progress and turns back once stuck long enough.
  void DontMove();
  // Applies a horizontal speed (negative is left); a body already faster that way keeps its
  // speed.
  void SideMove(float speedX);
  // Turns the tweened object to the Euler angles `to` (degrees), at once or with tweenRot.
  void Rotate(ink::Vector3 to, bool isInstant);
  // End of a turn: a turning character starts walking that way.
  void OnRotationTweenEnd();
  // Pauses the mover for `delay` seconds of engine time, then returns to the state it had.
  void WaitAnimation(float delay);
  // A teleport is neither progress nor a stuck frame.
  virtual void OnTeleported();

  bool isMoving() const {
    return state == Characker_MoveState::MoveLeft || state == Characker_MoveState::MoveRight;
  }
  bool isRotate() const {
    return state == Characker_MoveState::RotateLeft || state == Characker_MoveState::RotateRight;
  }

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnTimeScaleChanged() const;
  float WorldX() const;
  ink::GameObject* Turned() const;  // the object tweenRot rotates (else the model)
  // Whether a QW_CharacterHolder is among the character's parents.
  bool HangsOnRope() const;
  void ProgressStep();
  void DynamicSpeedStep();
  void FallStep();
  void SetFeetSpeed(float speed);
  ink::Routine WaitAnimation_Cor(float delay, Characker_MoveState old);

  ink::Subscription timeScaleSubscription_;
};

}  // namespace inkpaw
