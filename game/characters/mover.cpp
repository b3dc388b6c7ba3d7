/*
 * Drives a character's walk as a state machine whose transitions go through SetState. Each frame
 * Update checks the progress made, adjusts the optional dynamic speed, pushes the body sideways
 * and compares its vertical speed with the last frame's. A blocked walk asks for a turn, Rotate
 * plays it on the tween, and OnRotationTweenEnd changes the turning state into the matching walk.
 * Speeds and timers follow the level clock, while the pause in WaitAnimation runs on engine time.
 */
#include "game/characters/mover.h"

#include <cmath>
#include <string>

#include "game/characters/animator.h"
#include "game/characters/character.h"
#include "game/level/level_delta_time.h"
#include "platform/anim/animator.h"
#include "platform/anim/tweens.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"

namespace inkpaw {

namespace {

using State = Characker_MoveState;

constexpr float kSameAngles = 1e-10f;  // squared distance of Euler angles that count as equal

// Brings an angle into the range from 0 up to but not including 360. fmod keeps the sign, so -89
// stays -89 and becomes 271 by the addition. The last test catches a tiny negative angle, whose
// sum with 360 rounds to exactly 360.
float Wrap360(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a < 0) a += 360;
  return a >= 360 ? 0 : a;
}

ink::Vector3 Wrap360(ink::Vector3 e) {
  return {Wrap360(e.x), Wrap360(e.y), Wrap360(e.z)};
}

float DistanceSquared(ink::Vector3 a, ink::Vector3 b) {
  ink::Vector3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

// ---- states ---------------------------------------------------------------------------------

void QW_Mover::SetState(State newState) {
  // InActive is final here: no request leaves it. A repeated request is dropped too, so its
  // animation does not start again.
  if (newState == state || state == State::InActive) return;
  // A paused mover accepts InActive and UnWait and drops other requests, so a turn or walk asked
  // for during the pause is lost, not queued.
  if (state == State::WaitAnimation && newState != State::InActive && newState != State::UnWait)
    return;
  if (isDebugLog)
    ink::Log::Info(std::string(ink::EnumName(state)) + " ->" +
                   std::string(ink::EnumName(newState)));
  if (isEnableDynamicSpeed) curDynamicSpeed = moveSpeed;

  QW_Animator* anim = animator.get();
  switch (newState) {
    case State::Stay:
      if (anim) anim->PlayAnimation(QW_Animator_Anim::Idle, false);
      break;
    case State::MoveLeft:
    case State::MoveRight:
      // Progress is measured from where this walk begins, not from where the previous one ended.
      oldPosX = WorldX();
      if (anim) anim->PlayAnimation(QW_Animator_Anim::Walk, false);
      break;
    case State::RotateLeft:
      if (state == State::MoveLeft || state == State::RotateRight) return;
      // Assigned before Rotate, which may finish at once and call OnRotationTweenEnd; that reads
      // the state and moves on to MoveLeft. Going on to the assignment at the end would overwrite
      // the walk with the turn, hence the return.
      state = State::RotateLeft;
      if (anim) anim->PlayAnimation(QW_Animator_Anim::Rotate, false);
      Rotate({0, kYawLeft, 0}, false);
      return;
    case State::RotateRight:
      if (state == State::MoveRight || state == State::RotateLeft) return;
      state = State::RotateRight;
      if (anim) anim->PlayAnimation(QW_Animator_Anim::Rotate, false);
      Rotate({0, kYawRight, 0}, false);
      return;
    case State::InActive:
    case State::WaitAnimation:
    case State::UnWait:
      break;
  }
  state = newState;
}

void QW_Mover::OnRotationTweenEnd() {
  if (state == State::RotateLeft)
    SetState(State::MoveLeft);
  else if (state == State::RotateRight)
    SetState(State::MoveRight);
}

void QW_Mover::WaitAnimation(float delay) {
  StartCoroutine(WaitAnimation_Cor(delay, state));
}

// The old state arrives by value, read before the pause overwrites it. Going back takes two steps
// because WaitAnimation lets UnWait through but not a walk or a turn. If the mover became InActive
// meanwhile, both requests are refused.
ink::Routine QW_Mover::WaitAnimation_Cor(float delay, State old) {
  SetState(State::WaitAnimation);
  co_await ink::WaitForSeconds(delay);
  SetState(State::UnWait);
  SetState(old);
}

void QW_Mover::OnTeleported() {
  // Walking right, a jump from x = 5 to x = 2 would otherwise count as no progress until the
  // character passed 5 again.
  oldPosX = WorldX();
}

// ---- turning --------------------------------------------------------------------------------

ink::GameObject* QW_Mover::Turned() const {
  if (ink::TweenRotation* tween = tweenRot.get()) return &tween->gameObject();
  if (QW_Character* owner = character.get())
    if (ink::GameObject* model = owner->model.get()) return model;
  return nullptr;
}

// An instant turn just sets the angles. Any other turn leads to OnRotationTweenEnd, at once when
// there is nothing to animate or else when the tween finishes, since that call is what takes a
// turning state into the walk.
void QW_Mover::Rotate(ink::Vector3 to, bool isInstant) {
  ink::GameObject* turned = Turned();
  if (!turned) {
    // Nothing to turn: the facing is reached at once.
    if (!isInstant) OnRotationTweenEnd();
    return;
  }
  if (isInstant) {
    turned->transform().SetLocalEulerAngles(to);
    return;
  }
  ink::Vector3 from = Wrap360(turned->transform().localEulerAngles());
  ink::TweenRotation* tween = tweenRot.get();
  if (!tween || DistanceSquared(from, to) < kSameAngles) {
    if (!tween) turned->transform().SetLocalEulerAngles(to);
    OnRotationTweenEnd();
    return;
  }
  tween->from = from;
  tween->to = to;
  tween->ResetToBeginning();
  tween->PlayForward();
}

// ---- life cycle -----------------------------------------------------------------------------

void QW_Mover::Start() {
  oldPosX = WorldX();
  if (ink::TweenRotation* tween = tweenRot.get())
    tween->finished.Subscribe(*this, [this] { OnRotationTweenEnd(); });
  // The starting state is applied here by hand, because SetState ignores a request for the state
  // already held.
  switch (state) {
    case State::Stay:
      if (!HangsOnRope())
        if (QW_Animator* anim = animator.get()) anim->PlayAnimation(QW_Animator_Anim::Idle, false);
      break;
    case State::MoveLeft:
      Rotate({0, kYawLeft, 0}, true);
      break;
    case State::MoveRight:
      Rotate({0, kYawRight, 0}, true);
      break;
    case State::RotateLeft:
      Rotate({0, kYawLeft, 0}, false);
      break;
    case State::RotateRight:
      Rotate({0, kYawRight, 0}, false);
      break;
    default:
      break;
  }
}

bool QW_Mover::HangsOnRope() const {
  for (const ink::GameObject* o = gameObject().parent(); o; o = o->parent()) {
    bool holds = false;
    o->ForEachComponent<QW_CharacterHolder>([&](QW_CharacterHolder&) { holds = true; });
    if (holds) return true;
  }
  return false;
}

void QW_Mover::OnEnable() {
  // Dropping the old subscription first keeps a repeated enable from listening twice; the direct
  // call afterwards picks up a scale changed while this was disabled.
  QW_LevelDeltaTime::OnTimeScaleChanged_Static.Unsubscribe(timeScaleSubscription_);
  timeScaleSubscription_ = QW_LevelDeltaTime::OnTimeScaleChanged_Static.Subscribe(
      *this, [this] { OnTimeScaleChanged(); });
  OnTimeScaleChanged();
}

void QW_Mover::OnDisable() {
  QW_LevelDeltaTime::OnTimeScaleChanged_Static.Unsubscribe(timeScaleSubscription_);
  // Update no longer runs to clear it, and the colliders would go on carrying the body.
  SetFeetSpeed(0);
}

void QW_Mover::OnTimeScaleChanged() const {
  QW_Animator* anim = animator.get();
  if (!anim) return;
  if (ink::Animator* engineAnimator = anim->anim.get())
    engineAnimator->speed = QW_LevelDeltaTime::timeScale_st;
}

// ---- the frame ------------------------------------------------------------------------------

float QW_Mover::WorldX() const {
  return transform().position().x;
}

void QW_Mover::Update() {
  ProgressStep();
  DynamicSpeedStep();
  float walking = 0;
  if (isMoving()) {
    float speed = isEnableDynamicSpeed ? curDynamicSpeed : moveSpeed;
    walking = state == State::MoveRight ? speed : -speed;
    SideMove(walking);
  }
  SetFeetSpeed(walking * QW_LevelDeltaTime::timeScale_st);
  FallStep();
}

// The feet carry the body over the ground at the walking speed: friction then keeps the speed
// SideMove gives it instead of taking a little of it on every physics step.
void QW_Mover::SetFeetSpeed(float speed) {
  ink::Rigidbody2D* body = rb.get();
  if (!body) return;
  for (ink::Collider2D* c : body->attachedColliders())
    if (c) c->surfaceSpeed = speed;
}

void QW_Mover::ProgressStep() {
  if (!isMoving()) return;
  float x = WorldX();
  bool progress = state == State::MoveRight ? x > oldPosX : x < oldPosX;
  if (progress) {
    oldPosX = x;
    dontMove_Timer = 0;
    dontMove_CurFrames = 0;
  } else {
    DontMove();
  }
}

void QW_Mover::DynamicSpeedStep() {
  // Raises the speed while the body hardly moves and lowers it otherwise, between moveSpeed and
  // moveSpeed * maxMultiplierSpeed. With the default values half a second of creeping takes 1 to
  // 1.5, and 2 is the ceiling.
  if (!isMoving() || !isEnableDynamicSpeed) return;
  ink::Rigidbody2D* body = rb.get();
  float dt = QW_LevelDeltaTime::deltaTime_st;
  if (body && std::fabs(body->velocity().x) <= minVelocityX)
    curDynamicSpeed += dynamicSpeedChangePlus * dt;
  else
    curDynamicSpeed -= dynamicSpeedChangeMinus * dt;
  float high = moveSpeed * maxMultiplierSpeed;
  curDynamicSpeed = curDynamicSpeed > high ? high : curDynamicSpeed;
  curDynamicSpeed = curDynamicSpeed < moveSpeed ? moveSpeed : curDynamicSpeed;
}

void QW_Mover::DontMove() {
  dontMove_CurFrames += 1;
  dontMove_Timer += QW_LevelDeltaTime::deltaTime_st;
  // Both limits must be reached. With 0.1 s and 2 frames, a single slow frame of 0.2 s is not
  // enough, while at 0.02 s a frame the time decides after about five frames.
  if (dontMove_Timer < dontMoveTime || dontMove_CurFrames < dontMoveFrames) return;
  dontMove_Timer = 0;
  dontMove_CurFrames = 0;
  if (state == State::MoveRight)
    SetState(State::RotateLeft);
  else if (state == State::MoveLeft)
    SetState(State::RotateRight);
}

void QW_Mover::SideMove(float speedX) {
  ink::Rigidbody2D* body = rb.get();
  if (!body) return;
  ink::Vector2 v = body->velocity();
  float x = v.x;
  // Brings the body up to the wanted speed but does not brake it: for -1 a body at -3 keeps -3,
  // and one at 0.5 is set to -1.
  if (speedX < 0 ? speedX <= x : speedX >= x) x = speedX;
  float scale = QW_LevelDeltaTime::timeScale_st;
  body->SetVelocity({x * scale, v.y * scale});
}

void QW_Mover::FallStep() {
  ink::Rigidbody2D* body = rb.get();
  if (!body) return;
  ink::Vector2 v = body->velocity();
  float f = _velocityToFalling;
  QW_Animator* anim = animator.get();
  // Compares two frames, so each crossing of the threshold plays its animation once. With -0.35,
  // going from 0 to -0.5 starts a fall and going back from -0.5 to 0 is the landing.
  if (anim && oldVelocity.y > f && v.y <= f)
    anim->PlayAnimation(QW_Animator_Anim::Falliing, false);
  else if (anim && oldVelocity.y <= f && v.y > f)
    anim->PlayAnimation(QW_Animator_Anim::Landing, false);
  oldVelocity = v;
}

INK_REFLECT(QW_Mover) {
  type.Field("character", &QW_Mover::character)
      .Field("animator", &QW_Mover::animator)
      .Field("rb", &QW_Mover::rb)
      .Field("collider", &QW_Mover::collider)
      .Field("state", &QW_Mover::state)
      .Field("isEnableDynamicSpeed", &QW_Mover::isEnableDynamicSpeed)
      .Field("minVelocityX", &QW_Mover::minVelocityX)
      .Field("curDynamicSpeed", &QW_Mover::curDynamicSpeed)
      .Field("maxMultiplierSpeed", &QW_Mover::maxMultiplierSpeed)
      .Field("dynamicSpeedChangePlus", &QW_Mover::dynamicSpeedChangePlus)
      .Field("dynamicSpeedChangeMinus", &QW_Mover::dynamicSpeedChangeMinus)
      .Field("moveSpeed", &QW_Mover::moveSpeed)
      .Field("dontMoveTime", &QW_Mover::dontMoveTime)
      .Field("dontMove_Timer", &QW_Mover::dontMove_Timer)
      .Field("dontMoveFrames", &QW_Mover::dontMoveFrames)
      .Field("dontMove_CurFrames", &QW_Mover::dontMove_CurFrames)
      .Field("oldPosX", &QW_Mover::oldPosX)
      .Field("_velocityToFalling", &QW_Mover::_velocityToFalling)
      .Field("oldVelocity", &QW_Mover::oldVelocity)
      .Field("tweenRot", &QW_Mover::tweenRot)
      .Field("isDebugLog", &QW_Mover::isDebugLog);
  type.Method("OnRotationTweenEnd", &QW_Mover::OnRotationTweenEnd)
      .Method("OnTeleported", &QW_Mover::OnTeleported)
      .Method("WaitAnimation", &QW_Mover::WaitAnimation);
}

}  // namespace inkpaw
