#pragma once
// QW_Spike kills what touches it. A beam removes it one second after the hit (it keeps killing
// during that second); a bomb removes it at once. QW_Spike_Box and QW_Spike_Circle are its two
// shapes; a circle spike can travel back and forth on a position tween, laid out by a
// QW_SpikedDisk.

#include "game/level/beam_target.h"
#include "game/level/character_contact.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ink {
class BoxCollider2D;
class CircleCollider2D;
class Collision2D;
class TweenPosition;
}  // namespace ink

namespace inkpaw {

class QW_Spike : public ink::Component, public QW_CharacterContact, public QW_BeamTarget {
  INK_COMPONENT(QW_Spike, ink::Component)

 public:
  // Kills the character that touches it.
  void OnCharacterTriggerEnter(QW_Character& character) override;
  void OnCharacterCollisionEnter(QW_Character& character,
                                 const ink::Collision2D& collision) override;

  // Hit by a beam: vanishes one second later, and kills until then.
  bool isDestroy = false;

  // Bound in level data (a bomb target's callbacks): deactivates the spike at once.
  virtual void DestroyByBomb();
  // Called by a laser beam ending on the spike; a second hit changes nothing.
  virtual void Explosion();
  void OnBeamHit() override { Explosion(); }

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

}  // namespace inkpaw
