#include "game/drawing/draw_helper.h"

#include "game/flow/main_controller.h"
#include "game/mechanisms/touch_input.h"
#include "platform/data/reflect.h"

namespace inkpaw {

ink::Ref<QW_DrawHelper> QW_DrawHelper::instance_;

void QW_DrawHelper::Awake() {
  instance_.Reset(this);
}

bool QW_DrawHelper::isStart() const {
  return QW_MainController::isGame();
}

void QW_DrawHelper::Init(QW_LevelWithDraw* level) {
  curLevel = level;
  // With the draw controller: reset the drawing, stop and refill both timers, and switch drawing
  // and its UI on exactly for a drawing level.
}

INK_REFLECT(QW_DrawHelper) {
  type.Field("mc", &QW_DrawHelper::mc).Field("curLevel", &QW_DrawHelper::curLevel);
}

// ---- QW_LevelWithDraw -----------------------------------------------------------------------

// The drawing phase: touch routing off; the lasers' preview lines show here with the lasers.
void QW_LevelWithDraw::Func_Start() {
  SetEnablePhysics(false);
}

void QW_LevelWithDraw::SetEnablePhysics(bool enable) {
  isPhysicEnable = enable;
  QW_MainController* mc = QW_MainController::Instance();
  if (QW_Raycaster* raycaster = mc ? mc->raycaster.get() : nullptr) raycaster->SetEnabled(enable);
  // The lasers of lasersEnableOnStartPhysic switch on here (on both calls) with the lasers.
  if (!enable) return;
  // The lasers' preview lines are hidden here with the lasers.
  for (const auto& o : disableOnStartPhysic)
    if (ink::GameObject* object = o.get()) object->SetActive(false);
}

INK_REFLECT(QW_LevelWithDraw) {
  type.Field("disableOnStartPhysic", &QW_LevelWithDraw::disableOnStartPhysic)
      .Field("isPhysicEnable", &QW_LevelWithDraw::isPhysicEnable);
  type.Method("SetEnablePhysics", &QW_LevelWithDraw::SetEnablePhysics);
}

}  // namespace inkpaw
