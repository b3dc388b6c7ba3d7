#include "game/level/touch_input.h"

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
  isTouched = true;
  OnTouchEv();
  OnTouchEv2(_globalPos);
}

void QW_TouchHandler::UnTouch() {
  if (!isTouched) return;
  isTouched = false;
  OnUnTouchEv();
}

INK_REFLECT(QW_TouchHandler) {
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
    UntouchLastHandler();
    return;
  }
  ink::Engine& e = engine();
  ink::Vector2 pointer = e.GetSystem<ink::Input>()->mousePosition();
  ink::Ray ray = cam3D->ScreenPointToRay(pointer);
  _hit = e.GetSystem<ink::Physics2D>()->GetRayIntersection(ray.origin, ray.direction,
                                                           distanceRaycast, layerMaskRaycast);
  if (!_hit) {
    UntouchLastHandler();
    return;
  }
  // Only the first collider along the ray counts: one without a handler hides those behind it.
  _touchHandler.Reset(_hit.collider->gameObject().GetComponent<QW_TouchHandler>());
  if (!_touchHandler) {
    UntouchLastHandler();
    return;
  }
  const ink::Vector3 point(_hit.point, 0);
  if (lastTouchHandler && lastTouchHandler != _touchHandler) UntouchLastHandler();
  // The old handler's listeners may have removed the new one.
  if (!_touchHandler) return;
  lastTouchHandler = _touchHandler;
  _touchHandler->Touch(point);
}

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
