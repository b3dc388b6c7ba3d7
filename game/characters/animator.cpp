/*
 * Turns an animation request into one trigger on the engine animator and tells the mover when the
 * character must pause or stop. PlayAnimation remembers the last accepted request in curAnim, and
 * a final one closes the gate isAnimatorActive.
 */
#include "game/characters/animator.h"

#include <string>

#include "game/characters/character.h"
#include "game/characters/mover.h"
#include "platform/anim/animator.h"
#include "platform/data/reflect.h"
#include "shell/sounds.h"

namespace inkpaw {

using Anim = QW_Animator_Anim;

void QW_Animator::Start() {
  countEnums = static_cast<int>(ink::EnumTableOf<Anim>().values().size());
}

void QW_Animator::PlayAnimation(Anim animation, bool isFinal) {
  // Done ahead of the early return, so a final request stops the mover even when its animation is
  // dropped.
  if (isFinal) SetMoverInactive();
  ink::Animator* engineAnimator = anim.get();
  if (!engineAnimator || !isAnimatorActive || animation == curAnim) return;
  curAnim = animation;
  // Clears triggers still pending from earlier requests, which could otherwise fire after this
  // one.
  ResetTriggers(*engineAnimator);
  // Only the trigger is swapped: curAnim stays Rotate, so isCanMoveOrRotate() is false during a
  // turn.
  Anim trigger = animation == Anim::Rotate ? Anim::Walk : animation;
  engineAnimator->SetTrigger(ink::EnumName(trigger));
  if (animation == Anim::Attack) {
    if (QW_SoundController* sounds = QW_SoundController::Instance())
      sounds->Play(sounds->dogAttack, false);
    if (QW_Mover* m = mover.get()) m->WaitAnimation(kAttackPause);
  }
  if (isFinal) {
    isAnimatorActive = false;
    SetMoverInactive();
  }
}

void QW_Animator::SetMoverInactive() const {
  if (QW_Mover* m = mover.get()) m->SetState(Characker_MoveState::InActive);
}

void QW_Animator::ResetTriggers(ink::Animator& engineAnimator) const {
  for (int i = 0; i < countEnums; ++i) {
    std::string_view name = ink::EnumName(static_cast<Anim>(i));
    if (!name.empty()) engineAnimator.ResetTrigger(name);
  }
}

INK_REFLECT(QW_Animator) {
  type.Field("character", &QW_Animator::character)
      .Field("mover", &QW_Animator::mover)
      .Field("anim", &QW_Animator::anim)
      .Field("isAnimatorActive", &QW_Animator::isAnimatorActive)
      .Field("curAnim", &QW_Animator::curAnim)
      .Field("countEnums", &QW_Animator::countEnums);
}

}  // namespace inkpaw
