/*
 * Turns a press on a bonus button into a rewarded video request and, once the video was shown,
 * into the reward selected by `type`. OnClick() hands the item to the broker, whose handler later
 * calls OnVideoShown(). That runs the matching RewardActions entry, starts the cooldown and takes
 * the handler out again.
 */
#include "economy/qw_tbi.h"

#include <string>

#include "ads/ads_manager.h"
#include "ads/disable_ads.h"
#include "economy/reward_actions.h"
#include "economy/rewarded_video_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "shell/analytics.h"

namespace inkpaw {

void QW_TBI::OnEnable() {
  DisableAds_Main* adsFlags = DisableAds_Main::Instance();
  // Without a flags object the button stays visible.
  if (adsFlags && !adsFlags->isVideo) gameObject().SetActive(false);
}

void QW_TBI::OnClick() {
  RewardedVideoController* rvc = RewardedVideoController::Instance();
  if (!rvc) return;
  // Has to come first: RewardDialogYes() reads the item set here and gives up with an error when
  // there is none.
  rvc->SetTimeBasedItem(this);
  rvc->RewardDialogYes(true);
}

void QW_TBI::OnVideoShown() {
  onVideoShown.Invoke();
  GrantReward();
  available = false;
  UpdateLastTime();
  // The broker added the handler under this item and name. Left in place, it would grant the
  // reward again at the next video shown for something else.
  AdsManager::OnRewardedVideoShown.Remove(*this, kVideoShownHandler);
}

void QW_TBI::GrantReward() {
  const RewardActions& actions = RewardActions::Current();
  switch (type) {
    case QW_TBI_Type::SkipLevel: {
      if (!actions.skipLevel) {
        ink::Log::Error("QW_TBI '" + name() + "': the game has no levels to skip");
        return;
      }
      const int current = actions.skipLevel();
      LogEvent("AD_Skip");
      // skipLevel() returns the level after the skip, so one less is the level skipped: 8 is
      // logged as "AD_Skip_7".
      LogEvent("AD_Skip_" + std::to_string(current - 1));
      return;
    }
    case QW_TBI_Type::AddHeart:
      if (actions.addHeart) {
        actions.addHeart();
      } else {
        ink::Log::Error("QW_TBI '" + name() + "': the game has no hearts to add to");
      }
      return;
    case QW_TBI_Type::MultiplyMoney:
      if (actions.multiplyMoney) {
        actions.multiplyMoney();
        LogEvent("AD_x4Coins");
      } else {
        ink::Log::Error("QW_TBI '" + name() + "': the game has no level reward to multiply");
      }
      return;
    case QW_TBI_Type::ShowHint:
      if (actions.showHint) {
        actions.showHint();
        LogEvent("AD_Hint");
      } else {
        ink::Log::Error("QW_TBI '" + name() + "': the game has no hint to show");
      }
      return;
  }
}

void QW_TBI::LogEvent(const std::string& eventName) {
  AnalyticsEventer::AddLog(eventName);
}

INK_REFLECT(QW_TBI) {
  // In data "tbiType": a component node's "type" key names the component itself.
  type.Field("tbiType", &QW_TBI::type);
  type.Method("OnClick", &QW_TBI::OnClick);
}

}  // namespace inkpaw
