#pragma once
// The passive hazards and blocks of a level: liquids, spikes, heavy solid items, walls and jumper
// pads. Most of them only mark what they are; characters, keys, bombs and beams read them when
// they touch them.
//
// - QW_Liquid is water or lava on a liquid body (its colliders may sit on child objects). Lava
//   kills characters and destroys keys. Where lava enters a water trigger both are marked and
//   removed on their next frame, and the lava leaves its destroy effect under the level root.
// - QW_Spike kills what touches it. A beam removes it one second after the hit (it keeps killing
//   during that second); a bomb removes it at once. QW_Spike_Box and QW_Spike_Circle are its two
//   shapes; a circle spike can travel back and forth on a position tween, laid out by a
//   QW_SpikedDisk.
// - QW_SolidItem is a heavy body that kills a character it hits at speedToKill or faster.
// - QW_Wall is a plain block; QW_Jumper a wall that throws what lands on it.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/data/codecs.h"

namespace ink {
class BoxCollider2D;
class CircleCollider2D;
class Collider2D;
class Collision2D;
class Rigidbody2D;
class TweenPosition;
}  // namespace ink

namespace inkpaw {

enum class QW_Liquid_Type : int32_t { Water = 0, Lava = 1 };
INK_ENUM(QW_Liquid_Type, Water, Lava)

class QW_Liquid : public ink::Component {
  INK_COMPONENT(QW_Liquid, ink::Component)

 public:
  using Type = QW_Liquid_Type;

  Type type = Type::Water;  // "liquidType" in level data
  // Met the other kind of liquid: removed on its next frame.
  bool isNeedDestroy = false;
  // Left behind (moved under the level root and activated) when lava is removed.
  ink::Ref<ink::GameObject> lavaDestroyEffect;

  bool isCanKillCharacter() const { return type == Type::Lava; }
  bool isCanDestroyKey() const { return type == Type::Lava; }

  void Update() final { Update_Func(); }
  void OnTriggerEnter2D(ink::Collider2D& other) final { Func_TriggerEntered(other); }
  void OnCollisionEnter2D(const ink::Collision2D& collision) final {
    Func_CollisionBegan(collision);
  }

 protected:
  // Removes a marked liquid (lava leaves its effect under the level root first).
  virtual void Update_Func();
  // Lava entering an unmarked water marks both.
  virtual void Func_TriggerEntered(ink::Collider2D& other);
  virtual void Func_CollisionBegan(const ink::Collision2D& /*collision*/) {}

 private:
  void ShowLavaDestroyEffect();

  ink::Ref<QW_Liquid> _liquid;  // the other liquid last met
};

class QW_Spike : public ink::Component {
  INK_COMPONENT(QW_Spike, ink::Component)

 public:
  // Hit by a beam: vanishes one second later, and kills until then.
  bool isDestroy = false;

  // Bound in level data (a bomb target's callbacks): deactivates the spike at once.
  virtual void DestroyByBomb();
  // Called by a laser beam ending on the spike; a second hit changes nothing.
  virtual void Explosion();

 protected:
  // Sets isDestroy, waits one second of scaled time, deactivates the spike's object.
  virtual ink::Routine Explosion_Cor();
};

// Layout values for level authoring; nothing reads them at run time. Transform fields refer to
// the object whose transform they mean.
class QW_Spike_Box : public QW_Spike {
  INK_COMPONENT(QW_Spike_Box, QW_Spike)

 public:
  float SIZE_X = 0.5f;
  float SIZE_Y = 0.5f;
  ink::Ref<ink::BoxCollider2D> coll2D;
  ink::Ref<ink::GameObject> spikeModel;
};

class QW_Spike_Circle : public QW_Spike {
  INK_COMPONENT(QW_Spike_Circle, QW_Spike)

 public:
  ink::Ref<ink::CircleCollider2D> coll2D;  // layout only
  ink::Ref<ink::GameObject> spikeModel;    // layout only
  ink::Ref<ink::TweenPosition> tweenPos;   // the back-and-forth travel
  float startTweenFactor = 0;              // where in its travel (0..1) the spike starts
  float speedMove = 1;                     // travels per second: one travel lasts 1 / speedMove s

  // Starts the travel at startTweenFactor.
  void Start() override;
};

// Layout of a travelling spike disk; nothing reads it at run time.
class QW_SpikedDisk : public ink::Component {
  INK_COMPONENT(QW_SpikedDisk, ink::Component)

 public:
  float SIZE_RAD = 0.5f;
  float START_FROM = 0;
  float MOVE_SPEED = 1;
  ink::Ref<QW_Spike_Circle> spikeCircle;
  ink::Ref<ink::GameObject> pos1;
  ink::Ref<ink::GameObject> pos2;
};

// A heavy body (a falling weight): kills a character it hits at speedToKill or faster.
class QW_SolidItem : public ink::Component {
  INK_COMPONENT(QW_SolidItem, ink::Component)

 public:
  ink::Ref<ink::Collider2D> coll2D;
  ink::Ref<ink::Rigidbody2D> rb;
  float speedToKill = 0;
  // The body's speed measured in the last frame step.
  float currentSpeed = 0;

  void Update() override;
};

// A plain block; the layout values serve level authoring only.
class QW_Wall : public ink::Component {
  INK_COMPONENT(QW_Wall, ink::Component)

 public:
  float SIZE_X = 0.5f;
  float SIZE_Y = 0.5f;
  ink::Ref<ink::BoxCollider2D> coll2D;
  ink::Ref<ink::GameObject> wallModel;
};

// A pad that throws what lands on it along its up axis. Characters and bombs push themselves off
// it (force along transform().up() times `force`) and then call OnJump().
class QW_Jumper : public QW_Wall {
  INK_COMPONENT(QW_Jumper, QW_Wall)

 public:
  QW_Jumper();

  float force = 200;
  ink::Ref<ink::TweenPosition> tweenJump;  // the pad's bounce

  // Replays the pad's bounce from its beginning.
  void OnJump();
};

}  // namespace inkpaw
