#pragma once
// Touch routing to level pieces.
//
// Level pieces (pins and lifts, mirrors, ropes, pipes) never read the touch screen themselves.
// One QW_Raycaster in the game scene finds, once a frame, the piece under the finger and drives
// the QW_TouchHandler that sits on that piece's touch collider; the pieces subscribe to the
// handler's events. Only one handler is touched at a time, and the one the finger leaves is
// always told so before another one is touched.
//
// Routing runs in Update and reads the main controller's touch flag, which the controller sets
// in its LateUpdate: a press is routed from the frame after it, and a release untouches the
// handler on the frame after it.
//
// A finger that slides onto a handler touches it as a tap does. A handler that takes swipes (a
// rope) is also touched when the finger crosses it between two frames without landing on it, at
// the point where the finger's path crossed it, so a quick swipe across a rope cuts it.

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/physics_types.h"

namespace ink {
class Camera;
}

namespace inkpaw {

class QW_LevelServices;

// The touch target of a level piece: a component on an object carrying a 2D collider on one of
// the routed layers.
class QW_TouchHandler : public ink::Component {
  INK_COMPONENT(QW_TouchHandler, ink::Component)

 public:
  using TouchEv = ink::Event<>;
  using TouchEv2 = ink::Event<ink::Vector3>;   // the world point touched (z = 0)
  using PressedEv = ink::Event<ink::Vector3>;  // the world point touched this frame (z = 0)
  using UnTouchEv = ink::Event<>;

  bool isTouched = false;      // the finger is on this handler
  bool isSwipeTarget = false;  // touched too by a finger that crosses it between two frames

  TouchEv OnTouchEv;      // once when a touch begins
  TouchEv2 OnTouchEv2;    // once when a touch begins, right after OnTouchEv
  PressedEv OnPressedEv;  // every later routed frame while the touch lasts
  UnTouchEv OnUnTouchEv;  // once when the touch ends

  // A first touch raises OnTouchEv then OnTouchEv2; a continuing one raises OnPressedEv only.
  void Touch(ink::Vector3 _globalPos);
  // Ends a touch (OnUnTouchEv); nothing when not touched.
  void UnTouch();
};

// Routes the primary pointer to the touch handler under it, every frame while enabled. Levels
// switch it on and off; while it is off a touched handler stays touched.
class QW_Raycaster : public ink::Component {
  INK_COMPONENT(QW_Raycaster, ink::Component)

 public:
  ink::Ref<QW_LevelServices> mc;  // whose touch flag gates routing
  ink::Ref<ink::Camera> cam3D;    // the perspective game camera the pointer's ray starts from
  uint32_t layerMaskRaycast = ink::Physics2D::kDefaultRaycastLayers;  // bit n for layer n
  float distanceRaycast = 50;  // length of the ray, world units

  ink::Ref<QW_TouchHandler> lastTouchHandler;  // the handler currently routed to

  void Update() override;

 private:
  // Steps 1-7 of one frame's routing.
  void Route();
  // Whether this frame routes at all: in play, a touch on the play field, and the scene
  // references and engine systems routing needs are there.
  bool ReadyToRoute();
  void UntouchLastHandler();
  // The first swipe target crossed by the finger's path since the last routed frame, into
  // _hit and _touchHandler.
  void FindCrossedHandler(ink::Vector2 from, ink::Vector2 to);
  // Writes `what` once until routing works again, so a broken scene does not flood the log.
  void ReportMissing(const char* what);

  ink::RaycastHit2D _hit;                   // this frame's hit; cleared after the frame's routing
  ink::Ref<QW_TouchHandler> _touchHandler;  // the handler on the hit collider this frame
  std::vector<ink::RaycastHit2D> _crossed;  // scratch of the swipe test
  bool _hasLastPoint = false;               // the finger was routed in the last frame
  ink::Vector2 _lastPoint{0, 0};            // where, on the plane z = 0
  bool _reported = false;
};

}  // namespace inkpaw
