#pragma once
// OpenBonusPanel: the start menu's bonus button (`active` set) and the panel's close button
// (`active` clear). A click shows or hides `bonusPanel`; opening also lays out the daily
// rewards afresh (DailyRewardsController::OpenRewardsWindow) and, when `uiCenterOnClick` is set,
// scrolls the panel to that window. Closing runs `onFinished` first.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/callback_list.h"
#include "platform/ui/widget.h"

namespace inkpaw {

class UICenterOnClick;

class OpenBonusPanel : public ink::Component, public ink::UIPointerHandler {
  INK_COMPONENT(OpenBonusPanel, ink::Component)

 public:
  ink::Ref<ink::GameObject> bonusPanel;
  bool active = true;  // this button opens the panel; false: it closes it
  ink::Ref<UICenterOnClick> uiCenterOnClick;
  ink::CallbackList onFinished;

  void OnUIClick() override;
};

}  // namespace inkpaw
