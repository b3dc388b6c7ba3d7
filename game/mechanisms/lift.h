#pragma once
// QW_Lift: pins and lifts. Both slide along a straight track between their start and the end
// marker when tapped. A pin (isPin) holds something back: pulling it slides it out and switches
// off the components listed for it. A lift carries characters: each tap sends it to the other
// end. A lift or pin that depends on others refuses to move until all of them rest at their end,
// shows it with a red arrow (green when free) and shakes when tapped. An optional tutorial hint
// goes away on the first accepted tap and stays away in later runs.
//
// QW_LiftSurface marks the surface characters stand on: a character that touches the surface of
// a lift (not a pin) rides along, and leaves it when the contact ends while the level is played.
// A surface without a lift (a moving platform's) carries characters the same way.

#include <cstdint>
#include <string>
#include <vector>

#include "game/level/character_contact.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"

namespace ink {
class BoxCollider2D;
class Renderer;
class TweenPosition;
class TweenRotation;
}  // namespace ink

namespace inkpaw {

class QW_TouchHandler;

enum class QW_Lift_State : int32_t {
  StayAtStart = 0,
  MoveToEnd = 1,
  StayAtEnd = 2,
  MoveToStart = 3,
};
INK_ENUM(QW_Lift_State, StayAtStart, MoveToEnd, StayAtEnd, MoveToStart)

class QW_Lift : public ink::Component {
  INK_COMPONENT(QW_Lift, ink::Component)

 public:
  using State = QW_Lift_State;
  using StateChanged = ink::Event<State>;
  using StateChanged2 = ink::Event<>;

  // Layout values for level authoring; nothing reads them at run time.
  float LENGTH = 0.5f;
  float WIDTH = 0.5f;
  int ANGLE_Z = 0;

  float moveSpeed = 1;  // progress per second of level time: a travel lasts 1 / moveSpeed s
  bool isPin = false;
  // Lifts or pins that must all rest at their end before this one may move.
  std::vector<ink::Ref<QW_Lift>> dependences;
  // The shake of a locked lift; it runs while the component is enabled.
  ink::Ref<ink::TweenPosition> dependencesTween;
  ink::Ref<QW_TouchHandler> touchHandler;             // on the body
  ink::Ref<QW_TouchHandler> touchHandler_pin;         // on the pin's handle
  ink::Ref<ink::TweenRotation> arrowTween;            // turns the arrow (its own object)
  ink::Ref<ink::GameObject> positionMove;             // the end of the track; destroyed on start
  ink::Ref<ink::Renderer> arrowRenderer;              // its material colour shows the lock
  ink::Ref<ink::BoxCollider2D> coll2D;                // layout only
  ink::Ref<ink::BoxCollider2D> touchHandler_pinColl;  // layout only
  // Switched off when a pin is tapped (colliders, so what it held is free at once).
  std::vector<ink::Ref<ink::Component>> disableOnRemovePin;
  ink::Ref<ink::GameObject> model;  // layout only
  State state = State::StayAtStart;
  ink::Quaternion mainDirection{1, 0, 0, 0};    // arrow pointing from start to end
  ink::Quaternion reversDirection{1, 0, 0, 0};  // arrow pointing from end to start
  ink::Vector3 startPos{0, 0, 0};               // in the parent's local space
  ink::Vector3 endPos{0, 0, 0};
  float curProgress = 0;                  // 0 at the start, 1 at the end
  ink::Ref<ink::GameObject> tutorialObj;  // may be empty
  std::string tutorialPrefsKey;           // int 1: the hint was seen

  StateChanged OnStateChanged;    // every state change, with the new state
  StateChanged2 OnStateChanged2;  // right after OnStateChanged

  bool isMoving() const { return state == State::MoveToEnd; }
  bool isLockedByDependences() const { return _isLockedByDependences; }

  // A tap on the body or on the pin's handle.
  void Touch();
  // The shake of a locked lift, with the sound "no"; nothing while it already shakes.
  void Animation_CantMove();
  // Points the arrow the way the next tap sends the lift: at once, or by its tween.
  void RotateArrow(bool isInstant);
  // Locked while any dependence is not at its end; the arrow turns red or green.
  void CheckDependences();

  void Start() override;
  void Update() override;

 private:
  void SetState(State s);
  void PlayMoveSound();
  // Reports and drops the entries of `dependences` that name this lift itself.
  void DropSelfDependences();
  std::string Where() const;

  bool _isLockedByDependences = false;
};

// The surface of a lift that characters stand on.
class QW_LiftSurface : public ink::Component, public QW_CharacterContact {
  INK_COMPONENT(QW_LiftSurface, ink::Component)

 public:
  ink::Ref<QW_Lift> lift;  // empty on a moving platform

  bool isPin() const { return lift && lift->isPin; }

  // A character touching a lift's surface rides along; it goes back to the level root when the
  // contact ends while the level is played.
  void OnCharacterCollisionEnter(QW_Character& character,
                                 const ink::Collision2D& collision) override;
  void OnCharacterCollisionExit(QW_Character& character,
                                const ink::Collision2D& collision) override;
};

}  // namespace inkpaw
