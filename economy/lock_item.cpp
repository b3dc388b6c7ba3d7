#include "economy/lock_item.h"

#include <string>

#include "ads/ads_manager.h"
#include "economy/rewarded_video_controller.h"
#include "platform/data/reflect.h"

namespace inkpaw {

void LockItem::Unlock() {
  AdsManager::OnRewardedVideoShown.Remove(*this, std::string(kUnlockHandler));
}

void LockItem::Buy() {
  RewardedVideoController* rvc = RewardedVideoController::Instance();
  if (!rvc || rvc->currency < price) return;
  rvc->AddCurrency(-price, true);
  Unlock();
}

INK_REFLECT(LockItem) {
  type.Field("typeLock", &LockItem::typeLock);
  type.Field("price", &LockItem::price);
  type.Method("Unlock", &LockItem::Unlock);
  type.Method("Buy", &LockItem::Buy);
}

}  // namespace inkpaw
