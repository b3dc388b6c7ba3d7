/*
 * Slides a body along a straight track when it is tapped, and refuses the tap while a lift it
 * depends on is away from its end. Start fixes both ends of the track; a tap only changes the
 * state, and Update then moves curProgress between 0 and 1 and places the body from it. State
 * changes go out as events, which is how a dependent lift learns to recompute its lock and arrow
 * colour. The shake of a refused tap borrows the body's position, so Update stands aside while it
 * runs. The surface class makes characters children of the lift, so they move with it.
 */
#include "game/mechanisms/lift.h"

#include <algorithm>

#include "game/characters/character.h"
#include "game/level/level_delta_time.h"
#include "game/level/level_services.h"
#include "game/level/touch_input.h"
#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/physics/shape_colliders2d.h"
#include "platform/render/renderer.h"
#include "shell/settings.h"
#include "shell/sounds.h"

namespace inkpaw {

namespace {
constexpr ink::Vector3 kArrowUp{0, 0, -1};  // towards the viewer
constexpr float kShake = 0.02f;             // half the shake's travel, world units

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

std::string QW_Lift::Where() const {
  return "QW_Lift \"" + gameObject().Path() + "\"";
}

void QW_Lift::Start() {
  for (QW_TouchHandler* handler : {touchHandler.get(), touchHandler_pin.get()})
    if (handler) handler->OnTouchEv.Subscribe(*this, [this] { Touch(); });

  startPos = transform().localPosition();
  if (ink::GameObject* end = positionMove.get()) {
    // The marker's place is taken into the parent's space, the space of startPos, so that Update
    // can mix the two. It is read once, so a marker that is a child of the lift cannot drag the
    // end along.
    const ink::Vector3 world = end->transform().position();
    const ink::Transform* parent = transform().parent();
    endPos = parent ? parent->InverseTransformPoint(world) : world;
    engine().Destroy(end);
  } else {
    ink::Log::Error(Where() + ": no end of track (positionMove); it stays where it is");
    endPos = startPos;
  }
  const ink::Vector3 along = endPos - startPos;
  // A track of no length has no direction to look along; both arrow rotations then keep their
  // initial value.
  if (glm::length(along) > 0.00001f) {
    mainDirection = ink::LookRotation(along, kArrowUp);
    reversDirection = ink::LookRotation(-along, kArrowUp);
  }
  RotateArrow(true);

  // Must come before the subscriptions and the first check: a lift waiting for itself to reach the
  // end would stay locked at its start for good.
  DropSelfDependences();
  for (const ink::Ref<QW_Lift>& dependence : dependences)
    if (QW_Lift* lift = dependence.get())
      lift->OnStateChanged2.Subscribe(*this, [this] { CheckDependences(); });
  // Events tell only of later changes, so the first lock and arrow colour are worked out here.
  CheckDependences();

  if (ink::GameObject* hint = tutorialObj.get())
    if (!tutorialPrefsKey.empty() && ink::PrefsOf(engine()).GetInt(tutorialPrefsKey, 0) == 1)
      engine().Destroy(hint);
}

void QW_Lift::DropSelfDependences() {
  const size_t before = dependences.size();
  std::erase_if(dependences, [this](const ink::Ref<QW_Lift>& d) { return d.get() == this; });
  if (dependences.size() != before)
    ink::Log::Error(Where() + ": depends on itself; that dependence is ignored");
}

void QW_Lift::CheckDependences() {
  _isLockedByDependences = false;
  // One dependence that is not at rest at its end is enough to lock, also one on its way back.
  // Empty references do not count.
  for (const ink::Ref<QW_Lift>& dependence : dependences)
    if (const QW_Lift* lift = dependence.get(); lift && lift->state != State::StayAtEnd)
      _isLockedByDependences = true;
  if (ink::Renderer* arrow = arrowRenderer.get())
    arrow->materialInstance().SetColor(
        "_Color", _isLockedByDependences ? ink::Color(1, 0, 0, 1) : ink::Color(0, 1, 0, 1));
}

void QW_Lift::Touch() {
  if (state == State::MoveToEnd) return;
  // The lock also holds a lift that rests at its end: it cannot go back while a dependence is away
  // from its own end.
  if (_isLockedByDependences) {
    Animation_CantMove();
    return;
  }
  if (state == State::StayAtStart) {
    PlayMoveSound();
    SetState(State::MoveToEnd);
  } else if (state == State::StayAtEnd) {
    PlayMoveSound();
    SetState(State::MoveToStart);
  }
  if (ink::GameObject* hint = tutorialObj.get()) {
    if (!tutorialPrefsKey.empty()) ink::PrefsOf(engine()).SetInt(tutorialPrefsKey, 1);
    engine().Destroy(hint);
    tutorialObj.Reset();
  }
  if (isPin)
    for (const ink::Ref<ink::Component>& component : disableOnRemovePin)
      if (ink::Component* c = component.get()) c->SetEnabled(false);
}

void QW_Lift::PlayMoveSound() {
  if (QW_SoundController* sounds = QW_SoundController::Instance())
    sounds->Play(isPin ? sounds->pin : sounds->lift, false);
  Vibration::Vibrate(engine(), 30);
}

void QW_Lift::SetState(State s) {
  if (s == state) return;
  // A shake still running would keep Update from placing the body, so it is cut off before the
  // travel begins.
  if (ink::TweenPosition* shake = dependencesTween.get()) shake->SetEnabled(false);
  // Listeners read the state back from this lift, as CheckDependences does, so it has to change
  // before the events go out.
  state = s;
  OnStateChanged.Invoke(s);
  OnStateChanged2.Invoke();
}

void QW_Lift::Update() {
  // Progress is a share of the track, not a distance: with moveSpeed 2 a frame of 0.1 s adds 0.2,
  // so about five such frames cover a track of any length.
  const float step = QW_LevelDeltaTime::deltaTime_st * moveSpeed;
  if (state == State::MoveToStart) {
    curProgress = Clamp01(curProgress - step);
    if (curProgress <= 0) {
      // The state goes first because RotateArrow chooses its target from it.
      SetState(State::StayAtStart);
      RotateArrow(false);
    }
  } else if (state == State::MoveToEnd) {
    curProgress = Clamp01(curProgress + step);
    if (curProgress >= 1) {
      SetState(State::StayAtEnd);
      RotateArrow(false);
    }
  }
  // The shake tween writes the position itself. Once it is off, the line below puts the body back
  // on the track, so no offset is left over.
  if (const ink::TweenPosition* shake = dependencesTween.get(); shake && shake->enabled()) return;
  transform().SetLocalPosition(glm::mix(startPos, endPos, Clamp01(curProgress)));
}

void QW_Lift::RotateArrow(bool isInstant) {
  ink::TweenRotation* tween = arrowTween.get();
  if (!tween) return;
  ink::Transform& arrow = tween->transform();
  const bool atEnd = state == State::StayAtEnd;
  const bool atStart = state == State::StayAtStart;
  if (isInstant) {
    if (atEnd || atStart) {
      arrow.SetLocalRotation(atEnd ? reversDirection : mainDirection);
    } else {
      ink::Log::Error("Wrong State");
    }
  }
  // Read after an instant turn, so the tween then starts from the rotation already reached.
  tween->from = arrow.localEulerAngles();
  if (atEnd || atStart) {
    tween->to = ink::QuaternionToEuler(atEnd ? reversDirection : mainDirection);
  } else {
    ink::Log::Error("Wrong State");
  }
  tween->ResetToBeginning();
  tween->PlayForward();
}

void QW_Lift::Animation_CantMove() {
  ink::TweenPosition* shake = dependencesTween.get();
  if (shake && shake->enabled()) return;
  // Quick taps on a shaking lift get no further than the check above, so neither sound nor shake
  // restarts. A lift without the tween still plays the sound.
  if (QW_SoundController* sounds = QW_SoundController::Instance()) sounds->Play(sounds->no, false);
  if (!shake) return;
  const ink::Vector3 along = endPos - startPos;
  const float length = glm::length(along);
  const ink::Vector3 d = length > 0.00001f ? along / length : ink::Vector3(0, 0, 0);
  // The shake swings about the present place, 0.02 to each side. On a track of no length d is zero
  // and nothing is seen to move.
  const ink::Vector3 at = transform().position();
  shake->from = at + kShake * d;
  shake->to = at - kShake * d;
  shake->ResetToBeginning();
  shake->PlayForward();
}

// state and curProgress are registered, while startPos and endPos are worked out in Start. The
// first two must agree: Update places the body by curProgress alone, so StayAtEnd with progress 0
// would rest at the start.
INK_REFLECT(QW_Lift) {
  type.Field("LENGTH", &QW_Lift::LENGTH)
      .Field("WIDTH", &QW_Lift::WIDTH)
      .Field("ANGLE_Z", &QW_Lift::ANGLE_Z)
      .Field("moveSpeed", &QW_Lift::moveSpeed)
      .Field("isPin", &QW_Lift::isPin)
      .Field("dependences", &QW_Lift::dependences)
      .Field("dependencesTween", &QW_Lift::dependencesTween)
      .Field("touchHandler", &QW_Lift::touchHandler)
      .Field("touchHandler_pin", &QW_Lift::touchHandler_pin)
      .Field("arrowTween", &QW_Lift::arrowTween)
      .Field("positionMove", &QW_Lift::positionMove)
      .Field("arrowRenderer", &QW_Lift::arrowRenderer)
      .Field("coll2D", &QW_Lift::coll2D)
      .Field("touchHandler_pinColl", &QW_Lift::touchHandler_pinColl)
      .Field("disableOnRemovePin", &QW_Lift::disableOnRemovePin)
      .Field("model", &QW_Lift::model)
      .Field("state", &QW_Lift::state)
      .Field("curProgress", &QW_Lift::curProgress)
      .Field("tutorialObj", &QW_Lift::tutorialObj)
      .Field("tutorialPrefsKey", &QW_Lift::tutorialPrefsKey);
  type.Method("Touch", &QW_Lift::Touch)
      .Method("Animation_CantMove", &QW_Lift::Animation_CantMove)
      .Method("CheckDependences", &QW_Lift::CheckDependences);
}

// ---- QW_LiftSurface -------------------------------------------------------------------------

void QW_LiftSurface::OnCharacterCollisionEnter(QW_Character& character,
                                               const ink::Collision2D& /*collision*/) {
  if (isPin()) return;
  character.gameObject().SetParent(&gameObject(), true);
}

void QW_LiftSurface::OnCharacterCollisionExit(QW_Character& character,
                                              const ink::Collision2D& /*collision*/) {
  if (isPin() || !QW_LevelServices::isGame()) return;
  // A character may touch the next lift before it leaves this one. It then hangs under the other
  // surface, and this late exit must not pull it off.
  if (character.transform().parent() != &transform()) return;
  character.gameObject().SetParent(QW_LevelServices::LevelRoot(), true);
}

INK_REFLECT(QW_LiftSurface) {
  type.Field("lift", &QW_LiftSurface::lift);
}

}  // namespace inkpaw
