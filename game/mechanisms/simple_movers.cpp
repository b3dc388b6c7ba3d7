/*
 * Sets up position and rotation tweens from world-space goals and scrolls one texture of a copied
 * material. MoveToTarget hands the target object to MoveAndRotate, which passes its pose on to
 * Move and Rotate for the tweens that are set. Both take the start value from the current local
 * pose, convert the goal to the parent's space and then restart the tween. The scroller makes its
 * copy in Start, and Update writes a growing offset into that copy.
 */
#include "game/mechanisms/simple_movers.h"

#include <cmath>

#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/reflect.h"
#include "platform/render/renderer.h"
#include "platform/services/device.h"

namespace inkpaw {

namespace {
// The random extra wait of a move, seconds.
constexpr float kExtraDelayMin = 0.001f;
constexpr float kExtraDelayMax = 0.002f;

// Brings each angle into the range from 0 up to but not including 360. fmod keeps the sign, so -90
// stays -90 and becomes 270, while 725 becomes 5. A tiny negative angle plus 360 can round to
// exactly 360 in float, which the last test turns into 0.
ink::Vector3 Wrap360(ink::Vector3 degrees) {
  for (int i = 0; i < 3; ++i) {
    float a = std::fmod(degrees[i], 360.0f);
    if (a < 0) a += 360;
    degrees[i] = a >= 360 ? 0 : a;
  }
  return degrees;
}
}  // namespace

// ---- TZ_SimpleMover -------------------------------------------------------------------------

std::string TZ_SimpleMover::Where() const {
  return "TZ_SimpleMover \"" + gameObject().Path() + "\"";
}

void TZ_SimpleMover::Move(ink::Vector3 _newPos, float _duration, float _delay) {
  ink::TweenPosition* tween = tweenPos.get();
  if (!tween) {
    ink::Log::Error(Where() + ": no tweenPos; it does not move");
    return;
  }
  // The transform is the tween's own, so the pose read here belongs to the object that the tween
  // moves.
  ink::Transform& moved = tween->transform();
  const ink::Transform* parent = moved.parent();
  // Both ends are given in the parent's space, so the tween must not read them as world positions.
  tween->worldSpace = false;
  tween->from = moved.localPosition();
  tween->to = parent ? parent->InverseTransformPoint(_newPos) : _newPos;
  tween->duration = _duration;
  ink::Device* device = ink::Device::Of(engine());
  // Without a device the wait is the middle of the range, 0.0015 s.
  const float extra = device ? device->RandomRange(kExtraDelayMin, kExtraDelayMax)
                             : (kExtraDelayMin + kExtraDelayMax) / 2;
  tween->delay = _delay + extra;
  // The start pose is read above, before the restart, so a call during a running move continues
  // from where the object is.
  tween->ResetToBeginning();
  tween->PlayForward();
}

void TZ_SimpleMover::Rotate(ink::Quaternion _newRot, float _duration, float _delay) {
  ink::TweenRotation* tween = tweenRot.get();
  if (!tween) {
    ink::Log::Error(Where() + ": no tweenRot; it does not turn");
    return;
  }
  ink::Transform& turned = tween->transform();
  const ink::Transform* parent = turned.parent();
  // Undoing the parent's rotation leaves the local part: with the parent at 30 degrees about z and
  // a goal of 90, the local angle is 60.
  const ink::Quaternion local = parent ? glm::inverse(parent->rotation()) * _newRot : _newRot;
  // With both ends in one range, equal angles written differently, such as -90 and 270, give no
  // turn.
  tween->from = Wrap360(turned.localEulerAngles());
  tween->to = Wrap360(ink::QuaternionToEuler(local));
  tween->delay = _delay;
  tween->duration = _duration;
  tween->ResetToBeginning();
  tween->PlayForward();
}

void TZ_SimpleMover::MoveAndRotate(ink::GameObject& target, float _duration, float _delay) {
  // Tested here because Move and Rotate each log their own missing tween; an object with neither
  // gets one error line, and one with a single tween gets none.
  if (!tweenPos && !tweenRot) {
    ink::Log::Error(Where() + ": no tweenPos and no tweenRot; it does not move");
    return;
  }
  if (tweenPos) Move(target.transform().position(), _duration, _delay);
  if (tweenRot) Rotate(target.transform().rotation(), _duration, _delay);
}

void TZ_SimpleMover::MoveToTarget() {
  ink::GameObject* target = moveTarget.get();
  if (!target) {
    ink::Log::Error(Where() + ": no moveTarget; it does not move");
    return;
  }
  MoveAndRotate(*target, moveDuration, moveDelay);
}

void TZ_SimpleMover::TweenEnd() {
  OnTweenEnd.Invoke();
}

INK_REFLECT(TZ_SimpleMover) {
  type.Field("tweenPos", &TZ_SimpleMover::tweenPos)
      .Field("tweenRot", &TZ_SimpleMover::tweenRot)
      .Field("moveTarget", &TZ_SimpleMover::moveTarget)
      .Field("moveDuration", &TZ_SimpleMover::moveDuration)
      .Field("moveDelay", &TZ_SimpleMover::moveDelay);
  type.Method("MoveToTarget", &TZ_SimpleMover::MoveToTarget)
      .Method("TweenEnd", &TZ_SimpleMover::TweenEnd);
}

// ---- MaterialMoveOffset ---------------------------------------------------------------------

void MaterialMoveOffset::Start() {
  if (!mat) {
    SetEnabled(false);
    return;
  }
  const ink::TextureSlot* slot = mat->GetTexture(textureName);
  if (!slot) {
    ink::Log::Error("MaterialMoveOffset \"" + gameObject().Path() + "\": the material \"" +
                    mat->path + "\" has no texture " + textureName + "; nothing scrolls");
    SetEnabled(false);
    return;
  }
  // Scrolling goes on from the offset the material already has, so the texture does not jump on
  // the first frame.
  _curOffset = slot->offset;
  _scrolled = std::make_shared<ink::Material>(*mat);
  for (ink::Renderer* r : engine().FindObjectsOfType<ink::Renderer>(true))
    if (r->sharedMaterial() == mat && !r->hasMaterialInstance()) r->SetSharedMaterial(_scrolled);
}

void MaterialMoveOffset::Update() {
  if (!_scrolled) return;
  // Scaling by the frame time keeps the speed independent of the frame rate: direction (0.5, 0),
  // speed 2 and a frame of 0.02 s add 0.02 to x.
  _curOffset += moveDir * moveSpeed * time().unscaledDeltaTime();
  _scrolled->textures[textureName].offset = _curOffset;
}

INK_REFLECT(MaterialMoveOffset) {
  type.Field("mat", &MaterialMoveOffset::mat)
      .Field("textureName", &MaterialMoveOffset::textureName)
      .Field("moveDir", &MaterialMoveOffset::moveDir)
      .Field("moveSpeed", &MaterialMoveOffset::moveSpeed);
}

}  // namespace inkpaw
