/*
 * Switches touch routing on when a level starts, and does nothing when there are no running
 * services or no raycaster.
 */
#include "game/level/level.h"

#include "game/level/level_services.h"
#include "game/level/touch_input.h"
#include "platform/data/reflect.h"

namespace inkpaw {

void QW_Level::Func_Start() {
  QW_LevelServices* services = QW_LevelServices::Instance();
  if (QW_Raycaster* raycaster = services ? services->raycaster.get() : nullptr)
    raycaster->SetEnabled(true);
}

INK_REFLECT(QW_Level) {}

}  // namespace inkpaw
