#pragma once
// LockItem: one thing in a list (a skin of the shop) that stays locked until the player pays
// coins or watches rewarded videos. It stores its state in the prefs:
//   "<ppPrefix>lockitem_<itemIndex>"           1 once unlocked (read only while lockable)
//   "<ppPrefix>lockitem_<itemIndex>_CountAds"  the videos an ADS item still needs
// shows a lock overlay, a price and a videos-left counter, asks the coin and reward broker
// (RewardedVideoController) for the payment or the video, and tells analytics
// ("LockItem_<prefix>_<index>_ShowADS" per video, "LockItem_<prefix>_<index>_Unlock") and its
// listeners (OnLockItemUnlock, then OnLockItemUnlock_Static) of each unlock.
//
// The broker registers Unlock() as a pending reward handler of the ad facade under this item
// and the name kUnlockHandler; Unlock() takes it out again.
//
// LockItemsList holds the lock settings of a generated list, entry i for list item i
// (LockItem_SO); the item list generator (shell) hands it each item it creates, and
// LockItemSetter copies the entry onto the item's lock item and initialises it.
//
// A stored state that is not a whole number is reported once and read as locked (and as
// startCountAds videos left); it is not overwritten, so nothing stored is lost.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"
#include "shell/items_generator.h"

namespace ink {
class Engine;
class Label;
}  // namespace ink

namespace inkpaw {

// How a lock item unlocks. Stored as an int in the lock settings.
enum class TypeOfLock : int32_t {
  ADS = 0,       // by watching rewarded videos
  Money = 1,     // by paying `price` coins
  Crystals = 2,  // shown with its price, but nothing in this game unlocks it
};
INK_ENUM(TypeOfLock, ADS, Money, Crystals)

// The stored keys of an item: "{0}lockitem_{1}" and "{0}lockitem_{1}_CountAds".
std::string LockItemKey(std::string_view ppPrefix, int itemIndex);
std::string LockItemCountAdsKey(std::string_view ppPrefix, int itemIndex);

class LockItem : public ink::Component {
  INK_COMPONENT(LockItem, ink::Component)

 public:
  // The name under which Unlock() waits in the ad facade's pending reward list.
  static constexpr std::string_view kUnlockHandler = "Unlock";

  // Raised after every item's own OnLockItemUnlock.
  static ink::Event<> OnLockItemUnlock_Static;
  static void ResetStatics();

  bool isLockOnStart = false;  // lockable; when false the item is always available
  std::string ppPrefix;        // first part of the keys and analytics names
  int itemIndex = 0;           // the item's number within its prefix
  TypeOfLock typeLock = TypeOfLock::ADS;
  int price = 100;                              // coins for a Money item (shown for Crystals too)
  int startCountAds = 1;                        // videos an ADS item needs
  ink::Ref<ink::GameObject> localLockUI;        // the overlay, shown while locked
  ink::Ref<ink::GameObject> currencyContainer;  // the price, shown for Money and Crystals
  ink::Ref<ink::Label> priceLabel;
  ink::Ref<ink::GameObject> adsContainer;  // the videos left of an ADS item
  ink::Ref<ink::Label> currentCountAdsLabelUI;
  ink::Event<> OnLockItemUnlock;  // this item unlocked

  // Unlocked: always for an item that is not lockable, else when the stored int is 1.
  bool available() const;
  // Stores 1 or 0, whatever isLockOnStart is.
  void SetAvailable(bool value);
  int currentCountAds() const;

  // Brings the state and the display in line with the settings and the stored state. Runs
  // every time the item is enabled, and when a setter asks for it.
  virtual void InitLockItem();
  // The player asked to unlock: a video request (ADS) or a coin payment (Money) through the
  // broker; nothing for Crystals or without a broker.
  virtual void ShowLockDialog();
  // Pays `price` coins through the broker and unlocks, when the balance allows.
  virtual void Buy();
  // One video watched (ADS) or the payment done: counts down, or unlocks.
  virtual void Unlock();
  // Stores the item as locked and shows the overlay.
  void Lock();

  void OnEnable() override;

 private:
  void UpdateLockUI(bool flag);
  void UpdateCountAdsLabel();
  void SetCurrentCountAds(int value);
  void LeaveRewardList();
  // The int under `key`, `def` when absent; `def` with one error line when it holds another type.
  int ReadStored(const std::string& key, int def) const;
  bool StoredIsUnreadable(const std::string& key) const;

  mutable std::vector<std::string> reported_;  // keys whose unreadable value was reported
};

// The lock settings of one list entry.
struct LockItem_SO {
  bool isLockOnStart = false;
  std::string ppPrefix;
  int itemIndex = 0;
  bool __generateFromName = false;  // an authoring flag; the game does not read it
  TypeOfLock typeLock = TypeOfLock::ADS;
  int price = 100;
  int startCountAds = 1;
  std::string itemIcon;  // a picture of the entry (resource path); the game does not read it

  // The same stored state as a lock item with this prefix and index.
  bool available(const ink::Engine& engine) const;
  void SetAvailable(ink::Engine& engine, bool value) const;
};

class LockItemSetter {
 public:
  // Copies a lockable entry's settings onto the lock item (and initialises it when asked); an
  // entry that is absent or not lockable makes the item free (SetAvailable). False without a
  // lock item.
  static bool Set(LockItem* lockitem, const LockItem_SO* lockitem_so, bool isNeedInitialize);
  // Makes the item free: not lockable, index -1, prefix "FREE".
  static bool SetAvailable(LockItem* lockitem, bool isNeedInitialize);
};

// The lock settings of a generated list: entry i is applied to list item i.
class LockItemsList : public SIG_LockItemsList {
  INK_COMPONENT(LockItemsList, SIG_LockItemsList)

 public:
  std::vector<LockItem_SO> list;
  ink::Ref<LockItem> lockitem;  // the default target

  // Applies entry `_index` to the default target, or to `_customLockItem`. An index outside
  // the list leaves the target as it is.
  void SetLockItem(int _index, bool _isNeedInitialize);
  void SetLockItem(int _index, LockItem* _customLockItem, bool _isNeedInitialize);
  // Entry i to item i, for every given item.
  void SetLockItems(const std::vector<LockItem*>& items, bool _isNeedInitialize);
  // The generator's hook: the first lock item in `item` or below it, inactive ones included,
  // initialised.
  void SetLockItemOf(int index, ink::GameObject& item) override;

 private:
  // Each entry's itemIndex becomes its place in the list (an authoring aid).
  void SetIndexes();
};

}  // namespace inkpaw

template <>
struct ink::FieldCodec<inkpaw::LockItem_SO> {
  static bool Read(const Json& j, inkpaw::LockItem_SO& out, ReadContext& ctx);
  static Json Write(const inkpaw::LockItem_SO& entry, WriteContext& ctx);
};
