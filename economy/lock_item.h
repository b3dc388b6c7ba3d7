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
//
// LockItemsList holds the lock settings of a generated list, entry i for list item i
// (LockItem_SO); the item list generator (shell) hands it each item it creates, and
// LockItemSetter copies the entry onto the item's lock item.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"
#include "shell/items_generator.h"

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

// The lock settings of one list entry.
struct LockItem_SO {
  TypeOfLock typeLock = TypeOfLock::ADS;
  int price = 100;
};

class LockItemSetter {
 public:
  // Copies the entry's settings onto the lock item; false without a lock item.
  static bool Set(LockItem* lockitem, const LockItem_SO& lockitem_so);
};

// The lock settings of a generated list: entry i is applied to list item i.
class LockItemsList : public SIG_LockItemsList {
  INK_COMPONENT(LockItemsList, SIG_LockItemsList)

 public:
  std::vector<LockItem_SO> list;
  ink::Ref<LockItem> lockitem;  // the default target

  // Applies entry `index` to the default target, or to `target`. An index outside the list
  // leaves the target as it is.
  void SetLockItem(int index);
  void SetLockItem(int index, LockItem* target);
  // The generator's hook: the first lock item in `item` or below it, inactive ones included.
  void SetLockItemOf(int index, ink::GameObject& item) override;
};

}  // namespace inkpaw

template <>
struct ink::FieldCodec<inkpaw::LockItem_SO> {
  static bool Read(const Json& j, inkpaw::LockItem_SO& out, ReadContext& ctx);
  static Json Write(const inkpaw::LockItem_SO& entry, WriteContext& ctx);
};
