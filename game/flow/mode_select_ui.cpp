/*
 * Fills one mode's menu group with its level and progress, and starts that mode or its list. The
 * label update and both buttons go through Resolve first, which finds the controller and the mode
 * and keeps them for later calls. The buttons then make the mode current before anything is loaded
 * or shown, because loading and the list work on the current mode.
 */
#include "game/flow/mode_select_ui.h"

#include <string>

#include "game/flow/levels_controller.h"
#include "game/flow/levels_list.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/ui/label.h"

namespace inkpaw {
namespace {

using State = QW_MainController_State;

}  // namespace

// Finds the controller and the mode; without them the group logs the reason and hides itself.
bool QW_ModeSelectUI::Resolve() {
  // References set in data win over the lookup. Once `mode` is filled, a later change of modeIndex
  // no longer alters it.
  if (!mc) mc = QW_MainController::Instance();
  if (!mc) {
    ink::Log::Error("(mc == null");
    gameObject().SetActive(false);
    return false;
  }
  if (!mode) {
    QW_Modes* modes = mc->modes.get();
    mode = modes ? modes->GetMode(modeIndex) : nullptr;
  }
  if (!mode) {
    ink::Log::Error("(mode == null");
    gameObject().SetActive(false);
    return false;
  }
  return true;
}

void QW_ModeSelectUI::InitUI() {
  if (!Resolve()) return;
  if (ink::Label* label = curLevelLabelUI.get())
    label->SetText(LevelNumberText(levelText, mode->currentLevel()));
  // Skipped levels do not count: 7 of 40 completed without a skip reads "7/40".
  if (ink::Label* label = maxLevelLabelUI.get())
    label->SetText(std::to_string(mode->CountCompletedWithoutSkip()) + "/" +
                   std::to_string(mode->countLevels));
}

// Refreshes the texts whenever the group is shown again, so progress made since then appears.
void QW_ModeSelectUI::OnEnable() {
  InitUI();
}

void QW_ModeSelectUI::Start() {
  InitUI();
}

void QW_ModeSelectUI::BtnStart() {
  if (!Resolve()) return;
  // Must precede SetState, which reads curModeIndex at once to decide whether to stop the level
  // clock.
  if (QW_Modes* modes = mc->modes.get()) modes->SetModeIndex(modeIndex);
  mc->SetState(State::LoadLevel);
}

void QW_ModeSelectUI::BtnOpenLevelsList() {
  if (!Resolve()) return;
  // The list takes its levels from the current mode, so the mode is switched before the window
  // opens.
  if (QW_Modes* modes = mc->modes.get()) modes->SetModeIndex(modeIndex);
  if (QW_ListOfLevels* list = mc->listOfLevels.get()) {
    list->BtnOpenWindow();
  } else {
    ink::Log::Error("listOfLevels == null");
  }
}

INK_REFLECT(QW_ModeSelectUI) {
  type.Field("mc", &QW_ModeSelectUI::mc)
      .Field("modeIndex", &QW_ModeSelectUI::modeIndex)
      .Field("curLevelLabelUI", &QW_ModeSelectUI::curLevelLabelUI)
      .Field("maxLevelLabelUI", &QW_ModeSelectUI::maxLevelLabelUI)
      .Field("levelText", &QW_ModeSelectUI::levelText)
      .Field("mode", &QW_ModeSelectUI::mode);
  type.Method("InitUI", &QW_ModeSelectUI::InitUI)
      .Method("BtnStart", &QW_ModeSelectUI::BtnStart)
      .Method("BtnOpenLevelsList", &QW_ModeSelectUI::BtnOpenLevelsList);
}

}  // namespace inkpaw
