#include "economy/qw_tbi.h"

#include <string>

#include "ads/ads_manager.h"
#include "ads/availability.h"
#include "economy/rewarded_video_controller.h"
#include "game/flow/game_over.h"
#include "game/flow/hearts.h"
#include "game/flow/levels.h"
#include "game/flow/main_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "shell/analytics.h"

namespace inkpaw {

void QW_TBI::OnEnable() {
  DisableAds_Main* adsFlags = DisableAds_Main::Instance();
  if (adsFlags && !adsFlags->isVideo) gameObject().SetActive(false);
}

void QW_TBI::OnClick() {
  RewardedVideoController* rvc = RewardedVideoController::Instance();
  if (!rvc) return;
  rvc->SetTimeBasedItem(this);
  rvc->RewardDialogYes(true);
}

void QW_TBI::OnVideoShown() {
  onVideoShown.Invoke();
  if (QW_MainController* mc = QW_MainController::Instance()) GrantReward(*mc);
  available = false;
  UpdateLastTime();
  AdsManager::OnRewardedVideoShown.Remove(*this, kVideoShownHandler);
}

void QW_TBI::GrantReward(QW_MainController& mc) {
  switch (type) {
    case QW_TBI_Type::SkipLevel: {
      QW_LevelsController* levels = mc.levelsController.get();
      if (!levels) {
        ink::Log::Error("QW_TBI '" + name() + "': the main controller has no levelsController");
        return;
      }
      levels->SkipLevel();
      LogEvent("AD_Skip");
      LogEvent("AD_Skip_" + std::to_string(levels->currentLevel() - 1));
      return;
    }
    case QW_TBI_Type::AddHeart:
      if (QW_HeartsController* hearts = mc.heartsController.get()) {
        hearts->AddHearts(1);
      } else {
        ink::Log::Error("QW_TBI '" + name() + "': the main controller has no heartsController");
      }
      return;
    case QW_TBI_Type::MultiplyMoney:
      if (QW_GameOver* gameOver = mc.gameOver.get()) {
        gameOver->RewardAfterAds();
        LogEvent("AD_x4Coins");
      } else {
        ink::Log::Error("QW_TBI '" + name() + "': the main controller has no gameOver");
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
