/*
 * Shows or hides the bonus panel on a click, with one handler serving both directions.
 */
#include "retention/bonus_panel.h"

#include "platform/data/reflect.h"
#include "retention/daily_rewards.h"
#include "shell/ui_center_on_click.h"

namespace inkpaw {

void OpenBonusPanel::OnUIClick() {
  // The callbacks run while the panel is still active.
  if (!active) onFinished.Invoke();
  if (ink::GameObject* panel = bonusPanel.get()) panel->SetActive(active);
  if (!active) return;
  // With no controller alive the panel still opens, but is neither refreshed nor scrolled.
  if (DailyRewardsController* daily = DailyRewardsController::Instance()) {
    daily->OpenRewardsWindow();
    if (UICenterOnClick* window = uiCenterOnClick.get()) window->Click();
  }
}

INK_REFLECT(OpenBonusPanel) {
  type.Field("bonusPanel", &OpenBonusPanel::bonusPanel)
      .Field("active", &OpenBonusPanel::active)
      .Field("uiCenterOnClick", &OpenBonusPanel::uiCenterOnClick)
      .Field("onFinished", &OpenBonusPanel::onFinished);
}

}  // namespace inkpaw
