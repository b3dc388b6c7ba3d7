/*
 * Keeps the locked or open state of shop-like items in PrefsStore and mirrors it in their UI. A
 * LockItem builds its keys from ppPrefix and itemIndex, and InitLockItem reads them to draw the
 * overlay, price and remaining videos. ShowLockDialog hands the item to RewardedVideoController;
 * Unlock or Buy later records the result, saves and raises the events. LockItemsList holds the
 * settings as entries that LockItemSetter copies into a LockItem, which must happen before
 * InitLockItem because the keys depend on them. The codec at the end reads and writes such entries
 * as JSON.
 */
#include "economy/lock_item.h"

#include <algorithm>
#include <string>

#include "ads/ads_manager.h"
#include "economy/rewarded_video_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/ui/label.h"
#include "shell/analytics.h"

namespace inkpaw {
namespace {

void SetActiveIf(const ink::Ref<ink::GameObject>& object, bool active) {
  if (ink::GameObject* o = object.get()) o->SetActive(active);
}

// Only a stored 1 opens a locked item; a missing key reads as 0 and so as locked.
bool ReadAvailable(const ink::PrefsStore& prefs, bool isLockOnStart, const std::string& key) {
  return !isLockOnStart || prefs.GetInt(key, 0) == 1;
}

// The key holds a value, but not an int (an int reads the same whatever the default).
bool HoldsOtherThanInt(const ink::PrefsStore& prefs, const std::string& key) {
  // A stored 5 gives 5 both times, while a text gives back the two defaults, 0 and 1, which
  // differ. A missing key would give the defaults too, hence the HasKey test.
  return prefs.HasKey(key) && prefs.GetInt(key, 0) != prefs.GetInt(key, 1);
}

}  // namespace

// No separator is put after the prefix: "skin_" and 3 give "skin_lockitem_3", and the count key
// adds "_CountAds" to that. Saved progress is found by this exact text, so a change of format
// would lock opened items again.
std::string LockItemKey(std::string_view ppPrefix, int itemIndex) {
  return std::string(ppPrefix) + "lockitem_" + std::to_string(itemIndex);
}

std::string LockItemCountAdsKey(std::string_view ppPrefix, int itemIndex) {
  return LockItemKey(ppPrefix, itemIndex) + "_CountAds";
}

// ---- LockItem ------------------------------------------------------------------------------

ink::Event<> LockItem::OnLockItemUnlock_Static;

void LockItem::ResetStatics() {
  OnLockItemUnlock_Static.Clear();
}

// Runs on each read of a stored value, so reported_ limits the log to one error per key. It holds
// keys and not a flag because an item has two of them and LockItemSetter can change both.
bool LockItem::StoredIsUnreadable(const std::string& key) const {
  if (!HoldsOtherThanInt(ink::PrefsOf(engine()), key)) return false;
  if (std::find(reported_.begin(), reported_.end(), key) == reported_.end()) {
    reported_.push_back(key);
    ink::Log::Error("LockItem on \"" + gameObject().Path() + "\": the stored \"" + key +
                    "\" is not a whole number; the item reads as locked and the value is kept");
  }
  return true;
}

int LockItem::ReadStored(const std::string& key, int def) const {
  if (StoredIsUnreadable(key)) return def;
  return ink::PrefsOf(engine()).GetInt(key, def);
}

bool LockItem::available() const {
  if (!isLockOnStart) return true;
  return ReadStored(LockItemKey(ppPrefix, itemIndex), 0) == 1;
}

void LockItem::SetAvailable(bool value) {
  // Sets the value only; Unlock and Buy bring about the save point themselves.
  ink::PrefsOf(engine()).SetInt(LockItemKey(ppPrefix, itemIndex), value ? 1 : 0);
}

int LockItem::currentCountAds() const {
  // Until the first video is counted nothing is stored, so the count follows startCountAds from
  // the settings.
  return ReadStored(LockItemCountAdsKey(ppPrefix, itemIndex), startCountAds);
}

void LockItem::SetCurrentCountAds(int value) {
  ink::PrefsOf(engine()).SetInt(LockItemCountAdsKey(ppPrefix, itemIndex), value);
}

void LockItem::OnEnable() {
  InitLockItem();
}

void LockItem::InitLockItem() {
  RewardedVideoController* rvc = RewardedVideoController::Instance();
  if (!rvc) return;
  // This stores a 1 for the item, so it stays open even after the flag is switched off.
  if (rvc->isUnlockAllLockItems) SetAvailable(true);
  if (!isLockOnStart || available()) {
    UpdateLockUI(true);
    return;
  }
  // A stored state that cannot be read stays as it is; the item shows as locked.
  if (StoredIsUnreadable(LockItemKey(ppPrefix, itemIndex))) {
    UpdateLockUI(false);
  } else {
    // Writes 0 for an item seen for the first time. In the branch above the same write would
    // destroy the unreadable value.
    Lock();
  }
  SetActiveIf(currencyContainer, typeLock != TypeOfLock::ADS);
  if (ink::Label* label = priceLabel.get()) label->SetText(std::to_string(price));
  UpdateCountAdsLabel();
}

void LockItem::Lock() {
  SetAvailable(false);
  UpdateLockUI(false);
}

// The flag means unlocked, so the overlay gets its opposite.
void LockItem::UpdateLockUI(bool flag) {
  if (ink::GameObject* overlay = localLockUI.get()) {
    overlay->SetActive(!flag);
  } else {
    ink::Log::Warning("Item's local LockUI not found!");
  }
}

void LockItem::UpdateCountAdsLabel() {
  ink::GameObject* container = adsContainer.get();
  if (!container) return;
  const int left = currentCountAds();
  if (typeLock != TypeOfLock::ADS || left <= 0 || available()) {
    container->SetActive(false);
    return;
  }
  container->SetActive(true);
  if (ink::Label* label = currentCountAdsLabelUI.get()) label->SetText(std::to_string(left));
}

// The item is handed over before the dialog call, so the controller already knows which one the
// request is for. Crystals items do nothing here.
void LockItem::ShowLockDialog() {
  RewardedVideoController* rvc = RewardedVideoController::Instance();
  if (!rvc) return;
  switch (typeLock) {
    case TypeOfLock::ADS:
      rvc->SetLockItem(this);
      rvc->SimpleLockDialogYes();
      break;
    case TypeOfLock::Money:
      rvc->SetLockItem(this);
      rvc->ShopLockDialogYes();
      break;
    case TypeOfLock::Crystals:
      break;
  }
}

void LockItem::Buy() {
  RewardedVideoController* rvc = RewardedVideoController::Instance();
  // Having exactly the price is enough: 100 coins buy an item at 100. With fewer, nothing is
  // changed or reported.
  if (!rvc || rvc->currency < price) return;
  // Stored before the coins go: the coins' save point then writes both in one go, so a purchase
  // cut short never takes the coins without the item.
  SetAvailable(true);
  rvc->AddCurrency(-price, true);
  // For a Money item this stores the same 1 again and does what is still open: the overlay, the
  // label and the events.
  Unlock();
}

void LockItem::Unlock() {
  const std::string name = "LockItem_" + ppPrefix + "_" + std::to_string(itemIndex);
  if (typeLock == TypeOfLock::ADS) {
    AnalyticsEventer::AddLog(name + "_ShowADS");
    // One call counts one video. With startCountAds 3 and nothing stored, the first two calls
    // store 2 and 1 and return below; the third stores 0 and goes on to unlock.
    SetCurrentCountAds(currentCountAds() - 1);
    if (currentCountAds() >= 1) {
      ink::SavePoint(engine(), "lock item", {LockItemCountAdsKey(ppPrefix, itemIndex)});
      UpdateCountAdsLabel();
      // The handler leaves the list after a partial count too, so a further video counts only once
      // it has been added again.
      LeaveRewardList();
      return;
    }
  }
  AnalyticsEventer::AddLog(name + "_Unlock");
  SetAvailable(true);
  ink::SavePoint(engine(), "lock item", {LockItemKey(ppPrefix, itemIndex)});
  UpdateLockUI(true);
  UpdateCountAdsLabel();
  LeaveRewardList();
  // The events come last, so a subscriber that asks available() already gets true.
  OnLockItemUnlock.Invoke();
  OnLockItemUnlock_Static.Invoke();
}

void LockItem::LeaveRewardList() {
  AdsManager::OnRewardedVideoShown.Remove(*this, std::string(kUnlockHandler));
}

// ---- LockItem_SO ---------------------------------------------------------------------------

bool LockItem_SO::available(const ink::Engine& engine) const {
  // Uses the same key as a LockItem with these settings, so both see one state. An unreadable
  // value reads as locked here too, but without an error in the log.
  return ReadAvailable(ink::PrefsOf(engine), isLockOnStart, LockItemKey(ppPrefix, itemIndex));
}

void LockItem_SO::SetAvailable(ink::Engine& engine, bool value) const {
  ink::PrefsOf(engine).SetInt(LockItemKey(ppPrefix, itemIndex), value ? 1 : 0);
}

// ---- the lock settings of a list ------------------------------------------------------------

bool LockItemSetter::Set(LockItem* lockitem, const LockItem_SO* lockitem_so,
                         bool isNeedInitialize) {
  if (!lockitem) return false;
  // No entry, or one that is not locked at the start, makes the item free, so settings left from
  // an earlier entry do not linger.
  if (!lockitem_so || !lockitem_so->isLockOnStart) return SetAvailable(lockitem, isNeedInitialize);
  lockitem->isLockOnStart = true;
  lockitem->ppPrefix = lockitem_so->ppPrefix;
  lockitem->itemIndex = lockitem_so->itemIndex;
  lockitem->typeLock = lockitem_so->typeLock;
  lockitem->price = lockitem_so->price;
  lockitem->startCountAds = lockitem_so->startCountAds;
  if (isNeedInitialize) lockitem->InitLockItem();
  return true;
}

bool LockItemSetter::SetAvailable(LockItem* lockitem, bool isNeedInitialize) {
  if (!lockitem) return false;
  lockitem->isLockOnStart = false;
  // The neutral index and prefix detach the item from its former key, so a later write cannot
  // change the state of a real entry.
  lockitem->itemIndex = -1;
  lockitem->ppPrefix = "FREE";
  if (isNeedInitialize) lockitem->InitLockItem();
  return true;
}

void LockItemsList::SetLockItem(int _index, bool _isNeedInitialize) {
  SetLockItem(_index, lockitem.get(), _isNeedInitialize);
}

void LockItemsList::SetLockItem(int _index, LockItem* _customLockItem, bool _isNeedInitialize) {
  // An index outside the list leaves the item with the settings it had; it is not made free.
  if (_index < 0 || _index >= static_cast<int>(list.size())) return;
  LockItemSetter::Set(_customLockItem, &list[static_cast<size_t>(_index)], _isNeedInitialize);
}

void LockItemsList::SetLockItems(const std::vector<LockItem*>& items, bool _isNeedInitialize) {
  for (size_t i = 0; i < items.size(); ++i)
    SetLockItem(static_cast<int>(i), items[i], _isNeedInitialize);
}

void LockItemsList::SetLockItemOf(int index, ink::GameObject& item) {
  if (LockItem* found = item.GetComponentInChildren<LockItem>(true))
    SetLockItem(index, found, true);
}

void LockItemsList::SetIndexes() {
  // The index is part of the prefs key, so renumbering after a reorder moves saved states: with a
  // new entry put first, the old entry 0 becomes 1 and reads what was stored for 1.
  for (size_t i = 0; i < list.size(); ++i) list[i].itemIndex = static_cast<int>(i);
}

INK_REFLECT(LockItem) {
  type.Field("isLockOnStart", &LockItem::isLockOnStart)
      .Field("ppPrefix", &LockItem::ppPrefix)
      .Field("itemIndex", &LockItem::itemIndex)
      .Field("typeLock", &LockItem::typeLock)
      .Field("price", &LockItem::price)
      .Field("startCountAds", &LockItem::startCountAds)
      .Field("localLockUI", &LockItem::localLockUI)
      .Field("currencyContainer", &LockItem::currencyContainer)
      .Field("priceLabel", &LockItem::priceLabel)
      .Field("adsContainer", &LockItem::adsContainer)
      .Field("currentCountAdsLabelUI", &LockItem::currentCountAdsLabelUI);
  type.Method("InitLockItem", &LockItem::InitLockItem);
  type.Method("ShowLockDialog", &LockItem::ShowLockDialog);
  type.Method("Buy", &LockItem::Buy);
  type.Method("Unlock", &LockItem::Unlock);
  type.Method("Lock", &LockItem::Lock);
}

INK_REFLECT(LockItemsList) {
  type.Field("list", &LockItemsList::list).Field("lockitem", &LockItemsList::lockitem);
}

}  // namespace inkpaw

// ---- data ----------------------------------------------------------------------------------

namespace {

// Both error messages in Read quote this list, so it has to change together with the branches
// there.
constexpr const char* kEntryKeys =
    "\"isLockOnStart\", \"ppPrefix\", \"itemIndex\", \"__generateFromName\", \"typeLock\", "
    "\"price\", \"startCountAds\" or \"itemIcon\"";

}  // namespace

bool ink::FieldCodec<inkpaw::LockItem_SO>::Read(const Json& j, inkpaw::LockItem_SO& out,
                                                ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Expected(std::string("an object with ") + kEntryKeys, j);
    return false;
  }
  // Fields are gathered in a local entry, so a failed read leaves the caller's value untouched. A
  // key that is absent keeps its default, and an empty object is accepted.
  inkpaw::LockItem_SO read;
  bool ok = true;
  for (const auto& [key, value] : j.items()) {
    auto place = ctx.At(key);
    if (key == "isLockOnStart") {
      // The read stands before "&& ok" so that it still runs after an earlier failure, and one
      // pass can report several bad fields.
      ok = FieldCodec<bool>::Read(value, read.isLockOnStart, ctx) && ok;
    } else if (key == "ppPrefix") {
      ok = FieldCodec<std::string>::Read(value, read.ppPrefix, ctx) && ok;
    } else if (key == "itemIndex") {
      ok = FieldCodec<int>::Read(value, read.itemIndex, ctx) && ok;
    } else if (key == "__generateFromName") {
      ok = FieldCodec<bool>::Read(value, read.__generateFromName, ctx) && ok;
    } else if (key == "typeLock") {
      ok = FieldCodec<inkpaw::TypeOfLock>::Read(value, read.typeLock, ctx) && ok;
    } else if (key == "price") {
      ok = FieldCodec<int>::Read(value, read.price, ctx) && ok;
    } else if (key == "startCountAds") {
      ok = FieldCodec<int>::Read(value, read.startCountAds, ctx) && ok;
    } else if (key == "itemIcon") {
      ok = FieldCodec<std::string>::Read(value, read.itemIcon, ctx) && ok;
    } else {
      ctx.Error("unknown key \"" + key + "\" (expected " + kEntryKeys + ")");
      ok = false;
    }
  }
  if (ok) out = read;
  return ok;
}

ink::Json ink::FieldCodec<inkpaw::LockItem_SO>::Write(const inkpaw::LockItem_SO& entry,
                                                      WriteContext& ctx) {
  // The keys match those Read accepts, so written entries can be read back; defaults are written
  // out too.
  return Json{{"isLockOnStart", entry.isLockOnStart},
              {"ppPrefix", entry.ppPrefix},
              {"itemIndex", entry.itemIndex},
              {"__generateFromName", entry.__generateFromName},
              {"typeLock", FieldCodec<inkpaw::TypeOfLock>::Write(entry.typeLock, ctx)},
              {"price", entry.price},
              {"startCountAds", entry.startCountAds},
              {"itemIcon", entry.itemIcon}};
}
