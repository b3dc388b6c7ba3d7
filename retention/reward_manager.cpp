/*
 * Turns a prize's kind and amount into a payment. The manager registers itself on Awake, and
 * AddCurrency sends money on to the coin services while the other kinds pay nothing.
 */
#include "retention/reward_manager.h"

#include <string>

#include "economy/rewarded_video_controller.h"
#include "economy/shop.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace inkpaw {

ink::Ref<RewardManager> RewardManager::instance_;

void RewardManager::Awake() {
  instance_.Reset(this);
}

void RewardManager::OnDestroy() {
  // A newer manager may have replaced this one, so only its own registration is cleared.
  if (instance_.get() == this) instance_.Reset();
}

void RewardManager::AddCurrency(RewardType type, int val) {
  switch (type) {
    case RewardType::money:
      ink::Log::Info("AddMoney+" + std::to_string(val));
      AddMoney(val);
      return;
    case RewardType::crystals:
      ink::Log::Info("There is no CustomCurrencyData.Instance in scene!");
      return;
    case RewardType::milk:
      ink::Log::Info("AddMilk+" + std::to_string(val));
      return;
    case RewardType::customs:
      return;
  }
}

void RewardManager::AddMoney(int val) {
  // Exactly one route pays, so coins are not credited twice. With neither present the amount is
  // logged as an error and not paid.
  if (QW_ShopServices* services = QW_ShopServices::Instance()) {
    services->AddMoney(val);
  } else if (RewardedVideoController* coins = RewardedVideoController::Instance()) {
    coins->AddCurrency(val, true);
  } else {
    ink::Log::Error("RewardedVideoController.Instance == null");
  }
}

INK_REFLECT(RewardManager) {}

}  // namespace inkpaw
