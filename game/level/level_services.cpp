/*
 * Keeps the one process-wide handle to the running services and answers the static questions asked
 * through it. Awake sets the handle, so before that the static calls report no game and no level
 * root.
 */
#include "game/level/level_services.h"

#include "game/level/level.h"
#include "game/level/level_delta_time.h"
#include "game/level/touch_input.h"
#include "platform/data/reflect.h"

namespace inkpaw {

ink::Ref<QW_LevelServices> QW_LevelServices::instance_;

bool QW_LevelServices::isGame() {
  QW_LevelServices* services = Instance();
  return services && services->state == State::Game;
}

ink::GameObject* QW_LevelServices::LevelRoot() {
  QW_LevelServices* services = Instance();
  QW_Level* level = services ? services->level() : nullptr;
  return level ? &level->gameObject() : nullptr;
}

// The base hears no report and returns false; an implementation that ends levels overrides this.
bool QW_LevelServices::ReportGameOver(bool /*isWin*/, QW_GameOver_GameOverType /*type*/,
                                      float /*delay*/) {
  return false;
}

void QW_LevelServices::Awake() {
  QW_ShopServices::Awake();
  // The latest services to awake replace earlier ones, so a new scene takes over here.
  instance_.Reset(this);
}

INK_REFLECT(QW_LevelServices) {
  type.Field("state", &QW_LevelServices::state)
      .Field("raycaster", &QW_LevelServices::raycaster)
      .Field("ldt", &QW_LevelServices::ldt)
      .Field("isTouch", &QW_LevelServices::isTouch);
}

}  // namespace inkpaw
