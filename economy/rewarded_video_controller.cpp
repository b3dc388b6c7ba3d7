/*
 * Keeps the coin balance and links items that want a rewarded video to the ad facade. Coins pass
 * through AddCurrency(), which saves the balance and raises an event; Update() then moves the
 * displayed number towards it and informs the labels. For a video, SetLockItem() or
 * SetTimeBasedItem() remembers the receiver and registers its handler, and a request method ends
 * in ShowVideoBanner(). Handlers wait in the facade's shared list until removed, so the old one is
 * taken out before a receiver is replaced.
 */
#include "economy/rewarded_video_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ads/ads_manager.h"
#include "economy/lock_item.h"
#include "economy/time_based_item.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/ui/label.h"

namespace inkpaw {
namespace {

// Speeds of the displayed number in coins per second. A change of 10 coins runs at 100 and takes
// 0.1 s; a gap of 5000 runs at 10000 and takes 0.5 s.
constexpr float kMinUpdateSpeed = 100;
constexpr float kFastUpdateSpeed = 10000;
constexpr float kFastGap = 1000;

constexpr const char* kPlaySuccessHandler = "PlaySuccess";
constexpr const char* kPlayAddRewardSoundHandler = "PlayAddRewardSound";

// Seconds as a whole number, truncated toward zero; out-of-range and NaN values are clamped
// instead of overflowing.
int WholeSeconds(float seconds) {
  // std::clamp would let NaN through, and converting NaN to int is undefined.
  if (std::isnan(seconds)) return 0;
  constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
  return static_cast<int>(std::clamp(seconds, -kMax, kMax));
}

// An int in at least two digits, the sign before the digits: 5 -> "05", -5 -> "-05".
std::string TwoDigits(int value) {
  char buffer[16];
  // Widened to long long first, because the absolute value of the smallest int does not fit in an
  // int.
  std::snprintf(buffer, sizeof buffer, value < 0 ? "-%02lld" : "%02lld",
                std::llabs(static_cast<long long>(value)));
  return buffer;
}

}  // namespace

ink::Ref<RewardedVideoController> RewardedVideoController::instance_;
ink::Event<int, int, bool> RewardedVideoController::OnCurrencyChange;
ink::Event<int> RewardedVideoController::OnCurrencyLabelChange;
ink::Event<> RewardedVideoController::OnRewardedVideoControllerLoad;
ink::Event<> RewardedVideoController::OnTryShowRewardedADSWhenIsNowLoaded;
ink::Event<> RewardedVideoController::OnRewardDialogYes;

void RewardedVideoController::ResetStatics() {
  instance_.Reset();
  OnCurrencyChange.Clear();
  OnCurrencyLabelChange.Clear();
  OnRewardedVideoControllerLoad.Clear();
  OnTryShowRewardedADSWhenIsNowLoaded.Clear();
  OnRewardDialogYes.Clear();
}

// ---- life ----------------------------------------------------------------------------------

void RewardedVideoController::Awake() {
  if (isUnlockAllLockItems) ink::Log::Info("Carefully : All LockItems Unlocked!");
  if (currency != 0) ink::Log::Info("Carefully : Start Currency = " + std::to_string(currency));
  instance_.Reset(this);

  auto& source = gameObject().AddComponent<ink::AudioSource>();
  source.playOnAwake = false;  // a 2D source: the audio system has no spatial blend
  aSource.Reset(&source);

  // The balance from the data counts only when the prefs hold none. It is zeroed because
  // AddCurrency() adds: a start of 100 and a stored 250 would otherwise give 350.
  const int start = currency;
  currency = 0;
  AddCurrency(ink::PrefsOf(engine()).GetInt(kCurrencyKey, start), false);

  // The display starts at the balance instead of counting up to it. Update() does nothing while
  // the two are equal, so the labels are told here.
  showedCurrencyValue = static_cast<float>(currency);
  OnCurrencyLabelChange.Invoke(currency);
}

void RewardedVideoController::Start() {
  OnRewardedVideoControllerLoad.Invoke();
}

void RewardedVideoController::OnDestroy() {
  // If another controller has registered itself since, its entry must stay.
  if (instance_.get() == this) instance_.Reset();
}

// ---- balance -------------------------------------------------------------------------------

void RewardedVideoController::AddCurrency(int value, bool isAddAchievement) {
  // The speed equals the size of the change, so 500 coins take about a second to count; smaller
  // changes than 100 finish sooner.
  currencyUpdateSpeed = std::max(std::abs(static_cast<float>(value)), kMinUpdateSpeed);
  currency += value;
  // Saved before the event is raised, so listeners run when the new balance is already stored.
  SaveCurrency();
  engine().trace().Write("coins", {{"value", int64_t{value}}, {"currency", int64_t{currency}}});
  OnCurrencyChange.Invoke(value, currency, isAddAchievement);
}

void RewardedVideoController::AddCurrency_WithDelay(float delay, int value, bool isAddAchievement) {
  const uint64_t id = nextDelayedId_++;
  // The map entry stands for a payment still owed. Both the coroutine and PayDelayedCoins() take
  // it out before paying, so the coins are paid once, whichever comes first.
  delayedCoins_[id] = {value, isAddAchievement};
  StartCoroutine(AddCurrency_WithDelay_Cor(delay, id));
}

ink::Routine RewardedVideoController::AddCurrency_WithDelay_Cor(float delay, uint64_t id) {
  co_await ink::WaitForSecondsRealtime(delay);
  const auto it = delayedCoins_.find(id);
  if (it == delayedCoins_.end()) co_return;  // paid when the game paused or quit
  const DelayedCoins coins = it->second;
  // Erased before paying, so a listener of AddCurrency() that leads to PayDelayedCoins() cannot
  // pay it again.
  delayedCoins_.erase(it);
  AddCurrency(coins.value, coins.isAddAchievement);
}

void RewardedVideoController::PayDelayedCoins() {
  std::map<uint64_t, DelayedCoins> due;
  // Swapping empties the member first: a payment queued by a listener during the loop goes into
  // the fresh map and does not disturb the iteration. Ids rise, so payments are made in the order
  // they were requested.
  due.swap(delayedCoins_);
  for (const auto& [id, coins] : due) AddCurrency(coins.value, coins.isAddAchievement);
}

void RewardedVideoController::OnApplicationPause(bool paused) {
  // The wait may not finish once the app is in the background, so coins still owed are paid and
  // saved at once.
  if (paused) PayDelayedCoins();
}

void RewardedVideoController::OnApplicationQuit() {
  PayDelayedCoins();
}

// A save point: coins earned or spent (a purchase) are on the disk.
void RewardedVideoController::SaveCurrency() {
  ink::PrefsOf(engine()).SetInt(kCurrencyKey, currency);
  ink::SavePoint(engine(), "coins", {kCurrencyKey});
}

void RewardedVideoController::Update() {
  const float target = static_cast<float>(currency);
  // An exact float comparison works here because the min and max below land on the target itself.
  if (showedCurrencyValue == target) return;
  // The fast speed is kept when the gap falls under 1000, until the next AddCurrency() sets a new
  // one.
  if (std::abs(target - showedCurrencyValue) >= kFastGap) currencyUpdateSpeed = kFastUpdateSpeed;
  // Unscaled time keeps the count running while game time is slowed or stopped.
  const float step = time().unscaledDeltaTime() * currencyUpdateSpeed;
  if (showedCurrencyValue < target) {
    showedCurrencyValue = std::min(showedCurrencyValue + step, target);
  } else {
    showedCurrencyValue = std::max(showedCurrencyValue - step, target);
  }
  // Truncated, so 99.7 is shown as 99 on the way up.
  OnCurrencyLabelChange.Invoke(static_cast<int>(showedCurrencyValue));
}

// ---- pending reward receivers ---------------------------------------------------------------

void RewardedVideoController::RemoveLockHandler() {
  if (LockItem* item = currentLockItem.get())
    AdsManager::OnRewardedVideoShown.Remove(*item, std::string(LockItem::kUnlockHandler));
}

void RewardedVideoController::RemoveTimeBasedHandler() {
  if (TimeBasedItem* item = currentTimeBasedItem.get())
    AdsManager::OnRewardedVideoShown.Remove(*item, std::string(TimeBasedItem::kVideoShownHandler));
}

void RewardedVideoController::SetLockItem(LockItem* item) {
  // Must precede the Reset below, since the old handler is found through currentLockItem.
  RemoveLockHandler();
  currentLockItem.Reset(item);
  // An item paid for with coins is still remembered for ShopLockDialogYes(), but gets no handler,
  // or a watched video would unlock it.
  if (!item || item->typeLock != TypeOfLock::ADS) return;
  // The handler may wait a long time, so it holds a Ref and checks it instead of keeping a raw
  // pointer to the item.
  ink::Ref<LockItem> ref(item);
  AdsManager::OnRewardedVideoShown.Add(*item, std::string(LockItem::kUnlockHandler), [ref] {
    if (LockItem* target = ref.get()) target->Unlock();
  });
}

void RewardedVideoController::ClearLockItem() {
  RemoveLockHandler();
  currentLockItem.Reset();
}

void RewardedVideoController::SetTimeBasedItem(TimeBasedItem* item) {
  // Removing before adding also makes it harmless to set the same item twice: one handler remains,
  // and one video gives one reward.
  RemoveTimeBasedHandler();
  currentTimeBasedItem.Reset(item);
  if (!item) return;
  ink::Ref<TimeBasedItem> ref(item);
  AdsManager::OnRewardedVideoShown.Add(*item, std::string(TimeBasedItem::kVideoShownHandler),
                                       [ref] {
                                         if (TimeBasedItem* target = ref.get())
                                           target->OnVideoShown();
                                       });
}

void RewardedVideoController::ClearTimeBasedItem() {
  RemoveTimeBasedHandler();
  currentTimeBasedItem.Reset();
}

// ---- requests ------------------------------------------------------------------------------

void RewardedVideoController::RewardDialogYes(bool useSoundOnVideoShown) {
  // A lock item still waiting would otherwise count this video as its own.
  ClearLockItem();
  TimeBasedItem* item = currentTimeBasedItem.get();
  if (!item) {
    // A video without a receiver would reward nothing.
    ink::Log::Error("RewardDialogYes: no time-based item is set");
    return;
  }
  // Registers the handler again. After an earlier video the item took its handler out, yet it is
  // still the current item.
  SetTimeBasedItem(item);
  if (useSoundOnVideoShown) {
    // Once per request: a request refused for want of a video leaves its handler waiting.
    AdsManager::OnRewardedVideoShown.Remove(*this, kPlayAddRewardSoundHandler);
    ink::Ref<RewardedVideoController> self(this);
    AdsManager::OnRewardedVideoShown.Add(*this, kPlayAddRewardSoundHandler, [self] {
      if (RewardedVideoController* c = self.get()) c->PlayAddRewardSound();
    });
  }
  OnRewardDialogYes.Invoke();
  ShowVideoBanner();
}

void RewardedVideoController::SimpleLockDialogYes() {
  OnRewardDialogYes.Invoke();
  // Keeps a waiting bonus item from being rewarded by a video meant for the lock item.
  ClearTimeBasedItem();
  ShowVideoBanner();
}

void RewardedVideoController::ShopLockDialogYes() {
  LockItem* item = currentLockItem.get();
  if (!item) {
    ink::Log::Error("ShopLockDialogYes: no lock item is set");
    return;
  }
  // A balance equal to the price is enough: at a price of 100, 100 coins buy and 99 are denied.
  if (currency < item->price) {
    PlayDeny();
    return;
  }
  // This method checks the balance and plays the sound; paying and unlocking are left to the item.
  item->Buy();
  PlaySound(successSound);
}

void RewardedVideoController::ShowVideoBanner() {
  // The event only tells listeners that no video is ready; ShowRewarded() is called either way.
  if (!AdsManager::IsRewardedAvailable()) OnTryShowRewardedADSWhenIsNowLoaded.Invoke();
  AdsManager::ShowRewarded();
}

// ---- sounds --------------------------------------------------------------------------------

void RewardedVideoController::PlaySound(const Clip& clip) {
  ink::AudioSource* source = aSource.get();
  // A sound not set in the data is skipped silently.
  if (source && clip) source->PlayOneShot(clip);
}

void RewardedVideoController::PlayDeny() {
  PlaySound(denySound);
}

void RewardedVideoController::PlaySuccess() {
  PlaySound(successSound);
  AdsManager::OnRewardedVideoShown.Remove(*this, kPlaySuccessHandler);
}

void RewardedVideoController::PlayAddRewardSound() {
  PlaySound(addRewardSound);
  // Removes itself so that a later video requested without the sound does not play it.
  AdsManager::OnRewardedVideoShown.Remove(*this, kPlayAddRewardSoundHandler);
}

// ---- text ----------------------------------------------------------------------------------

std::string RewardedVideoController::SecondsToTime(float seconds, bool russian) {
  const char* hoursMark = russian ? "ч:" : "h:";
  const char* minutesMark = russian ? "м" : "m";
  const char* secondsMark = russian ? "с" : "s";
  const int s = WholeSeconds(seconds);
  // Above an hour the seconds are dropped: 3661 gives "1h:01m". Exactly 3600 is not above it and
  // gives "60m:00s".
  if (seconds > 3600) {
    const int hours = s / 3600;
    const int minutes = s / 60 - hours * 60;
    return std::to_string(hours) + hoursMark + TwoDigits(minutes) + minutesMark;
  }
  // 65 gives "1m:05s". For negative times both parts carry the sign: -65 gives "-1m:-05s".
  return std::to_string(s / 60) + minutesMark + ":" + TwoDigits(s % 60) + secondsMark;
}

// ---- RVC_CurrencyLabel ---------------------------------------------------------------------

void RVC_CurrencyLabel::OnEnable() {
  RewardedVideoController::OnCurrencyLabelChange.Unsubscribe(subscription_);
  subscription_ = RewardedVideoController::OnCurrencyLabelChange.Subscribe(
      *this, [this](int value) { UpdateCurrencyLabel(value); });
  // Changes raised while the label was disabled were missed. This reads the balance itself, not
  // the number still counting towards it.
  UpdateCurrencyLabel();
}

void RVC_CurrencyLabel::OnDisable() {
  RewardedVideoController::OnCurrencyLabelChange.Unsubscribe(subscription_);
}

ink::Label* RVC_CurrencyLabel::FindLabel() {
  // Looked up when first needed and then kept; a label set in the data takes precedence.
  if (!label) label.Reset(GetComponent<ink::Label>());
  return label.get();
}

void RVC_CurrencyLabel::UpdateCurrencyLabel(int value) {
  if (ink::Label* l = FindLabel()) l->SetText(std::to_string(value));
}

void RVC_CurrencyLabel::UpdateCurrencyLabel() {
  // Without a controller the text stays as it is until an event brings a value.
  if (RewardedVideoController* rvc = RewardedVideoController::Instance())
    UpdateCurrencyLabel(rvc->currency);
}

// ---- reflection ----------------------------------------------------------------------------

INK_REFLECT(RewardedVideoController) {
  type.Field("isUnlockAllLockItems", &RewardedVideoController::isUnlockAllLockItems);
  type.Field("currency", &RewardedVideoController::currency);
  type.Field("successSound", &RewardedVideoController::successSound);
  type.Field("denySound", &RewardedVideoController::denySound);
  type.Field("addRewardSound", &RewardedVideoController::addRewardSound);
  type.Field("currencyUpdateSpeed", &RewardedVideoController::currencyUpdateSpeed);
  // Data calls these methods by the registered names, so renaming one means changing the data that
  // uses it.
  type.Method("PlayDeny", &RewardedVideoController::PlayDeny);
  type.Method("PlaySuccess", &RewardedVideoController::PlaySuccess);
  type.Method("PlayAddRewardSound", &RewardedVideoController::PlayAddRewardSound);
  type.Method("ShowVideoBanner", &RewardedVideoController::ShowVideoBanner);
  type.Method("SimpleLockDialogYes", &RewardedVideoController::SimpleLockDialogYes);
  type.Method("ShopLockDialogYes", &RewardedVideoController::ShopLockDialogYes);
  type.Method("RewardDialogYes", &RewardedVideoController::RewardDialogYes);
  type.Method("SaveCurrency", &RewardedVideoController::SaveCurrency);
}

INK_REFLECT(RVC_CurrencyLabel) {
  type.Field("label", &RVC_CurrencyLabel::label);
}

}  // namespace inkpaw
