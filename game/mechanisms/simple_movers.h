#pragma once
// Simple movers for decoration and plain motion, driven by calls bound in level or scene data.
//
// TZ_SimpleMover moves and turns its object to a world position and rotation over a given time
// through its position and rotation tweens, and raises OnTweenEnd when TweenEnd is called (bound
// to a tween's end in data). MoveToTarget moves and turns it to the pose of `moveTarget` with
// `moveDuration` and `moveDelay`, for calls bound in data. A tween with the PingPong style keeps
// a moving platform going between its start and the target.
//
// MaterialMoveOffset scrolls a texture of a material at a constant speed on real time (it goes
// on while the game's time scale is 0), for water and conveyor belts. The renderers that draw
// with the material when it starts share one copy of it, which it scrolls; the loaded material
// itself stays as it is. Without a material, or with one that lacks the texture, it switches
// itself off on its first frame (the second case with an error line).

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"

namespace ink {
class TweenPosition;
class TweenRotation;
}  // namespace ink

namespace inkpaw {

class TZ_SimpleMover : public ink::Component {
  INK_COMPONENT(TZ_SimpleMover, ink::Component)

 public:
  using TweenEndEv = ink::Event<>;

  ink::Ref<ink::TweenPosition> tweenPos;  // moves the object (local space)
  ink::Ref<ink::TweenRotation> tweenRot;  // turns the object (local Euler angles)
  ink::Ref<ink::GameObject> moveTarget;   // the pose MoveToTarget goes to
  float moveDuration = 1;
  float moveDelay = 0;
  TweenEndEv OnTweenEnd;

  // To the world position `_newPos`; the start waits `_delay` plus 1 to 2 ms.
  void Move(ink::Vector3 _newPos, float _duration, float _delay);
  // To the world rotation `_newRot`, after `_delay`.
  void Rotate(ink::Quaternion _newRot, float _duration, float _delay);
  // Move to the target's world position, then Rotate to its world rotation; a mover with only
  // one of the tweens only moves or only turns.
  void MoveAndRotate(ink::GameObject& target, float _duration, float _delay);
  // MoveAndRotate to moveTarget with moveDuration and moveDelay; an error line without a target.
  void MoveToTarget();
  virtual void TweenEnd();

 private:
  std::string Where() const;
};

class MaterialMoveOffset : public ink::Component {
  INK_COMPONENT(MaterialMoveOffset, ink::Component)

 public:
  std::shared_ptr<const ink::Material> mat;
  std::string textureName = "_MainTex";
  ink::Vector2 moveDir{0, 0};  // texture units
  float moveSpeed = 1;

  ink::Vector2 curOffset() const { return _curOffset; }
  // The copy that scrolls; null before the first frame or without a material.
  const ink::Material* material() const { return _scrolled.get(); }

  void Start() override;
  void Update() override;

 private:
  ink::Vector2 _curOffset{0, 0};
  std::shared_ptr<ink::Material> _scrolled;
};

}  // namespace inkpaw
