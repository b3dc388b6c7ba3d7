/*
 * Turns the pointer position into touch, press and untouch events on level pieces. Each Update
 * casts a camera ray to find the handler under the pointer, and falls back to testing the
 * pointer's path for swipe targets. The handler found is compared with lastTouchHandler, which
 * carries the touch from frame to frame, and the old one is untouched before the new one is
 * touched.
 */
#include "game/level/touch_input.h"

#include <cmath>
#include <string>

#include "game/level/level_services.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/input/input.h"
#include "platform/physics/collider2d.h"
#include "platform/render/camera.h"

namespace inkpaw {

// ---- QW_TouchHandler ----------------------------------------------------------------------

void QW_TouchHandler::Touch(ink::Vector3 _globalPos) {
  if (isTouched) {
    OnPressedEv(_globalPos);
    return;
  }
  // Set before the events, so a listener that calls UnTouch ends this touch properly.
  isTouched = true;
  OnTouchEv();
  OnTouchEv2(_globalPos);
}

void QW_TouchHandler::UnTouch() {
  if (!isTouched) return;
  // Cleared before the event, so a listener calling UnTouch again does not raise it twice.
  isTouched = false;
  OnUnTouchEv();
}

INK_REFLECT(QW_TouchHandler) {
  type.Field("isSwipeTarget", &QW_TouchHandler::isSwipeTarget);
  type.Method("UnTouch", &QW_TouchHandler::UnTouch);
}

// ---- QW_Raycaster -------------------------------------------------------------------------

void QW_Raycaster::Update() {
  Route();
  _hit = {};  // its pointers are only good for this frame
  _touchHandler.Reset();
}

void QW_Raycaster::Route() {
  if (!ReadyToRoute()) {
    // Forgets the last point, or the next press would be joined to the old one by a line and touch
    // swipe targets between them.
    _hasLastPoint = false;
    UntouchLastHandler();
    return;
  }
  ink::Engine& e = engine();
  ink::Vector2 pointer = e.GetSystem<ink::Input>()->mousePosition();
  ink::Ray ray = cam3D->ScreenPointToRay(pointer);
  ink::Physics2D& physics = *e.GetSystem<ink::Physics2D>();
  _hit = physics.GetRayIntersection(ray.origin, ray.direction, distanceRaycast, layerMaskRaycast);
  // Only the first collider along the ray counts: one without a handler hides those behind it.
  if (_hit) _touchHandler.Reset(_hit.collider->gameObject().GetComponent<QW_TouchHandler>());
  // A ray nearly parallel to z = 0 has no usable crossing, and the division below would blow up.
  // Otherwise the ray is followed to the plane: from z = -10 with direction z = 1 the factor is
  // 10, which lands on z = 0.
  const bool onPlane = std::abs(ray.direction.z) > 1e-6f;
  const ink::Vector2 point =
      onPlane ? ink::Vector2(ray.origin + ray.direction * (-ray.origin.z / ray.direction.z))
              : ink::Vector2(0, 0);
  // A handler directly under the pointer wins; the path is searched only when there is none and
  // both ends are known.
  if (!_touchHandler && _hasLastPoint && onPlane) FindCrossedHandler(_lastPoint, point);
  _hasLastPoint = onPlane;
  _lastPoint = point;
  if (!_touchHandler) {
    UntouchLastHandler();
    return;
  }
  const ink::Vector3 at(_hit.point, 0);
  if (lastTouchHandler && lastTouchHandler != _touchHandler) UntouchLastHandler();
  // The old handler's listeners may have removed the new one.
  if (!_touchHandler) return;
  lastTouchHandler = _touchHandler;
  _touchHandler->Touch(at);
}

void QW_Raycaster::FindCrossedHandler(ink::Vector2 from, ink::Vector2 to) {
  const ink::Vector2 along = to - from;
  const float length = glm::length(along);
  // A pointer that hardly moved has no direction, and dividing by its length would give a useless
  // one. A move from (0, 0) to (3, 4) has length 5 and direction (0.6, 0.8).
  if (length < 1e-5f) return;
  engine().GetSystem<ink::Physics2D>()->RaycastNonAlloc(from, along / length, _crossed, length,
                                                        layerMaskRaycast);
  for (const ink::RaycastHit2D& hit : _crossed) {
    QW_TouchHandler* handler = hit.collider->gameObject().GetComponent<QW_TouchHandler>();
    if (!handler || !handler->isSwipeTarget) continue;
    // Replacing the hit too makes Route touch the handler where the path crossed it, not at the
    // pointer.
    _hit = hit;
    _touchHandler.Reset(handler);
    break;
  }
  // Drops the collider pointers, which are not to be kept past this test.
  _crossed.clear();
}

// Being out of play or without a touch is normal and stays silent; only missing references or
// systems are logged.
bool QW_Raycaster::ReadyToRoute() {
  if (!QW_LevelServices::isGame()) return false;
  if (!mc) {
    ReportMissing("mc == null");
    return false;
  }
  if (!mc->isTouch) return false;
  if (!cam3D) {
    ReportMissing("cam3D == null");
    return false;
  }
  if (!engine().GetSystem<ink::Input>() || !engine().GetSystem<ink::Physics2D>()) {
    ReportMissing("the engine has no Input or no Physics2D system");
    return false;
  }
  // A fault that comes back after routing worked is logged again.
  _reported = false;
  return true;
}

void QW_Raycaster::UntouchLastHandler() {
  QW_TouchHandler* last = lastTouchHandler.get();  // empty once its object is gone
  if (last) last->UnTouch();
  lastTouchHandler.Reset();
}

void QW_Raycaster::ReportMissing(const char* what) {
  if (_reported) return;
  _reported = true;
  ink::Log::Error("QW_Raycaster \"" + gameObject().name() + "\": " + what +
                  "; touches are not routed");
}

INK_REFLECT(QW_Raycaster) {
  type.Field("mc", &QW_Raycaster::mc);
  type.Field("cam3D", &QW_Raycaster::cam3D);
  type.Field("layerMaskRaycast", &QW_Raycaster::layerMaskRaycast);
  type.Field("distanceRaycast", &QW_Raycaster::distanceRaycast);
}

}  // namespace inkpaw
