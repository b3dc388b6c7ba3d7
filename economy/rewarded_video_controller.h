#pragma once
// RewardedVideoController: the game's one holder of the coin balance, and the broker between the
// things that can be earned by watching a rewarded video (lock items, time-based items) and the
// ad facade (AdsManager).
//
// - The balance is stored under "shopcurrency" on every change; each change raises
//   OnCurrencyChange and writes a "coins" trace record.
// - A second, displayed value runs toward the balance on real time (at least 100 coins a second,
//   10000 once the gap is 1000 or more) and is sent to the coin labels (OnCurrencyLabelChange).
// - At most one lock item and one time-based item wait for a reward; their handlers in
//   AdsManager::OnRewardedVideoShown are kept consistent with them (see SetLockItem).
// - Three interface sounds play as one-shots on the controller's own audio source, whatever the
//   player's sound setting.
//
// RVC_CurrencyLabel keeps one text label equal to the (displayed) balance.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/data/assets.h"

namespace ink {
class Label;
}

namespace inkpaw {

class LockItem;
class TimeBasedItem;

class RewardedVideoController : public ink::Component {
  INK_COMPONENT(RewardedVideoController, ink::Component)

 public:
  using Clip = std::shared_ptr<const ink::AudioClip>;

  static constexpr const char* kCurrencyKey = "shopcurrency";

  // The controller of the running scene: set when one is created, empty once it is destroyed.
  static RewardedVideoController* Instance() { return instance_.get(); }
  // Forgets the instance and every handler of the five events (tests start clean).
  static void ResetStatics();

  // (change, new balance, isAddAchievement), after every balance change.
  static ink::Event<int, int, bool> OnCurrencyChange;
  // The displayed balance truncated toward zero: at creation and on every frame it moves.
  static ink::Event<int> OnCurrencyLabelChange;
  // On the controller's first frame.
  static ink::Event<> OnRewardedVideoControllerLoad;
  // A rewarded video was asked for while none is ready.
  static ink::Event<> OnTryShowRewardedADSWhenIsNowLoaded;
  // The player confirmed a request for a rewarded video.
  static ink::Event<> OnRewardDialogYes;

  // Debug switch: every lock item unlocks itself when it initialises.
  bool isUnlockAllLockItems = false;
  // The balance. The scene value is the start balance of a player with nothing stored.
  int currency = 0;
  Clip successSound;    // after a coin payment
  Clip denySound;       // a coin payment refused
  Clip addRewardSound;  // a video reward granted
  // Coins per second the displayed balance moves.
  float currencyUpdateSpeed = 100;
  // Added to the controller's object when it is created; all three sounds play on it.
  ink::Ref<ink::AudioSource> aSource;

  // Changes the balance by `value` (negative to pay) and stores it.
  void AddCurrency(int value, bool isAddAchievement);
  // The same after `delay` seconds of real time (so it arrives while the game is paused). Coins
  // still on their way when the game is paused or quits are paid at once, so none is lost.
  void AddCurrency_WithDelay(float delay, int value, bool isAddAchievement);
  bool CanBuy(int price) const { return currency >= price; }
  void SaveCurrency();

  // The pending lock item; an ADS item's Unlock() is registered as a reward handler.
  void SetLockItem(LockItem* item);
  void ClearLockItem();
  // The pending time-based item; its OnVideoShown() is registered as a reward handler.
  void SetTimeBasedItem(TimeBasedItem* item);

  // The player confirmed a video for the pending time-based item (set just before).
  void RewardDialogYes(bool useSoundOnVideoShown);
  // The player confirmed a video for the pending lock item (set just before).
  void SimpleLockDialogYes();
  // The player confirmed paying coins for the pending lock item (set just before).
  void ShopLockDialogYes();
  // Asks the ad facade for a rewarded video; raises OnTryShowRewardedADSWhenIsNowLoaded first
  // when none is ready.
  void ShowVideoBanner();

  // One-shots on aSource. PlaySuccess and PlayAddRewardSound also take themselves out of the
  // pending reward list, so they can wait there as one-shot handlers.
  void PlaySound(const Clip& clip);
  void PlayDeny();
  void PlaySuccess();
  void PlayAddRewardSound();

  // Countdown text: "1h:05m" above 3600 seconds, else "4m:07s"; in Russian "1ч:05м", "4м:07с".
  static std::string SecondsToTime(float seconds, bool russian = false);

  float ShowedCurrencyValue() const { return showedCurrencyValue; }
  LockItem* CurrentLockItem() const { return currentLockItem.get(); }
  TimeBasedItem* CurrentTimeBasedItem() const { return currentTimeBasedItem.get(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  struct DelayedCoins {
    int value = 0;
    bool isAddAchievement = false;
  };
  void PayDelayedCoins();

  void ClearTimeBasedItem();
  void RemoveLockHandler();
  void RemoveTimeBasedHandler();
  ink::Routine AddCurrency_WithDelay_Cor(float delay, uint64_t id);

  ink::Ref<LockItem> currentLockItem;
  ink::Ref<TimeBasedItem> currentTimeBasedItem;
  float showedCurrencyValue = 0;
  std::map<uint64_t, DelayedCoins> delayedCoins_;  // by the id of the routine that pays them
  uint64_t nextDelayedId_ = 0;

  static ink::Ref<RewardedVideoController> instance_;
};

// Keeps one text label equal to the coin balance (the displayed value while it animates).
class RVC_CurrencyLabel : public ink::Component {
  INK_COMPONENT(RVC_CurrencyLabel, ink::Component)

 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void UpdateCurrencyLabel(int value);
  void UpdateCurrencyLabel();
  ink::Label* FindLabel();

  ink::Ref<ink::Label> label;  // looked up on this object when empty
  ink::Subscription subscription_;
};

}  // namespace inkpaw
