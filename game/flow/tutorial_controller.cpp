/*
 * Shows a tutorial object until a stored flag says it was shown, and destroys it instead from then
 * on. Init only reads the flag, so the tutorial keeps appearing until SetIsWasShown(true) is
 * called.
 */
#include "game/flow/tutorial_controller.h"

#include <string_view>

#include "platform/core/engine.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"

namespace inkpaw {
namespace {

constexpr std::string_view kTutorialKey = "QW_TutorialController_isWasShown";

}  // namespace

bool QW_TutorialController::isWasShown() const {
  // A missing key reads as 0, so a first start counts as not shown; only exactly 1 means shown.
  return ink::PrefsOf(engine()).GetInt(kTutorialKey, 0) == 1;
}

void QW_TutorialController::SetIsWasShown(bool shown) {
  ink::PrefsOf(engine()).SetInt(kTutorialKey, shown ? 1 : 0);
}

void QW_TutorialController::Init() {
  ink::GameObject* tutorial = tutorialObj.get();
  if (!tutorial) return;
  if (isWasShown()) {
    engine().Destroy(*tutorial);
  } else {
    tutorial->SetActive(true);
  }
}

INK_REFLECT(QW_TutorialController) {
  type.Field("tutorialObj", &QW_TutorialController::tutorialObj);
  type.Method("Init", &QW_TutorialController::Init)
      .Method("SetIsWasShown", &QW_TutorialController::SetIsWasShown);
}

}  // namespace inkpaw
