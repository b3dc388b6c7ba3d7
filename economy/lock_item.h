#pragma once
// LockItem: one thing in a list (a skin of the shop) that stays locked until the player pays
// coins or watches rewarded videos.
//
// What the coin and reward broker (RewardedVideoController) needs of it: the lock type, the
// price, Unlock() and Buy().
//
// The broker registers Unlock() as a pending reward handler of the ad facade under this item
// and the name kUnlockHandler; Unlock() takes it out again with
// AdsManager::OnRewardedVideoShown.Remove(*this, kUnlockHandler).

#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/data/codecs.h"

namespace inkpaw {

// How a lock item unlocks. Stored as an int in the lock settings.
enum class TypeOfLock : int32_t {
  ADS = 0,       // by watching rewarded videos
  Money = 1,     // by paying `price` coins
  Crystals = 2,  // shown with its price, but nothing in this game unlocks it
};
INK_ENUM(TypeOfLock, ADS, Money, Crystals)

class LockItem : public ink::Component {
  INK_COMPONENT(LockItem, ink::Component)

 public:
  // The name under which Unlock() waits in the ad facade's pending reward list.
  static constexpr std::string_view kUnlockHandler = "Unlock";

  TypeOfLock typeLock = TypeOfLock::ADS;
  int price = 100;

  // One video watched (ADS) or the payment done. The base only leaves the pending reward list.
  virtual void Unlock();
  // Pays `price` coins through the broker and unlocks, when the balance allows; nothing
  // otherwise (and nothing without a broker).
  virtual void Buy();
};

}  // namespace inkpaw
