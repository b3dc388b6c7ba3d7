#pragma once
// RewardManager: pays a prize of the retention features by its kind. The game scene has one
// (under the main controller); it is reached through Instance().
//
// - money: logs "AddMoney+<amount>" and pays the coins as the game pays its rewards (the fly-in
//   to the counter, then the coins; QW_ShopServices::AddMoney), or straight to the coin balance
//   in a scene without the game's services.
// - crystals: the game has no crystals; logs "There is no CustomCurrencyData.Instance in scene!"
//   and pays nothing.
// - milk: logs "AddMilk+<amount>" and pays nothing.
// - customs: nothing.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"

namespace inkpaw {

class RewardManager : public ink::Component {
  INK_COMPONENT(RewardManager, ink::Component)

 public:
  enum class RewardType : int32_t { money = 1, crystals = 2, milk = 3, customs = 4 };

  // The manager of the running scene: set when one is created, empty once it is destroyed.
  static RewardManager* Instance() { return instance_.get(); }
  static void ResetStatics() { instance_.Reset(); }

  void AddCurrency(RewardType type, int val);

  void Awake() override;
  void OnDestroy() override;

 private:
  static void AddMoney(int val);

  static ink::Ref<RewardManager> instance_;
};

INK_ENUM(RewardManager::RewardType, money, crystals, milk, customs)

}  // namespace inkpaw
