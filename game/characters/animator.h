#pragma once
// QW_Animator: the character's front end to its engine animator. It turns animation requests
// into triggers, drops a request for the animation already playing, and makes some animations
// final: after the first final one (death, love, home) nothing else is played.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"

namespace ink {
class Animator;
}  // namespace ink

namespace inkpaw {

class QW_Character;
class QW_Mover;

// Each name is also a trigger of the character's animator controller.
enum class QW_Animator_Anim : int32_t {
  None = 0,
  Idle = 1,
  Walk = 2,
  Rotate = 3,  // sets the Walk trigger
  Death = 4,
  Death2 = 5,
  MoveHome_FromLeft = 6,
  MoveHome_FromRight = 7,
  Loving = 8,
  Attack = 9,
  OnRope = 10,
  Falliing = 11,
  Landing = 12,
};
INK_ENUM(QW_Animator_Anim, None, Idle, Walk, Rotate, Death, Death2, MoveHome_FromLeft,
         MoveHome_FromRight, Loving, Attack, OnRope, Falliing, Landing)

class QW_Animator : public ink::Component {
  INK_COMPONENT(QW_Animator, ink::Component)

 public:
  // How long a dog's attack holds its mover, seconds of engine time.
  static constexpr float kAttackPause = 1.2f;

  ink::Ref<QW_Character> character;
  ink::Ref<QW_Mover> mover;
  ink::Ref<ink::Animator> anim;  // may be empty
  bool isAnimatorActive = true;
  QW_Animator_Anim curAnim = QW_Animator_Anim::None;
  int countEnums = 0;  // set on the first frame

  // Plays `anim` unless it is already playing or a final animation has played; a final
  // animation also takes the character out of play (mover InActive) in every case.
  void PlayAnimation(QW_Animator_Anim animation, bool isFinal);
  // While standing or walking.
  bool isCanMoveOrRotate() const {
    return curAnim == QW_Animator_Anim::Idle || curAnim == QW_Animator_Anim::Walk;
  }

  void Start() override;

 private:
  void SetMoverInactive() const;
  void ResetTriggers(ink::Animator& engineAnimator) const;
};

}  // namespace inkpaw
