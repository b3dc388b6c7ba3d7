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

// ---- the lock settings of a list ------------------------------------------------------------

bool LockItemSetter::Set(LockItem* lockitem, const LockItem_SO& lockitem_so) {
  if (!lockitem) return false;
  lockitem->typeLock = lockitem_so.typeLock;
  lockitem->price = lockitem_so.price;
  return true;
}

void LockItemsList::SetLockItem(int index) {
  SetLockItem(index, lockitem.get());
}

void LockItemsList::SetLockItem(int index, LockItem* target) {
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  LockItemSetter::Set(target, list[static_cast<size_t>(index)]);
}

void LockItemsList::SetLockItemOf(int index, ink::GameObject& item) {
  if (LockItem* found = item.GetComponentInChildren<LockItem>(true)) SetLockItem(index, found);
}

INK_REFLECT(LockItem) {
  type.Field("typeLock", &LockItem::typeLock);
  type.Field("price", &LockItem::price);
  type.Method("Unlock", &LockItem::Unlock);
  type.Method("Buy", &LockItem::Buy);
}

INK_REFLECT(LockItemsList) {
  type.Field("list", &LockItemsList::list).Field("lockitem", &LockItemsList::lockitem);
  type.Method("SetLockItem",
              static_cast<void (LockItemsList::*)(int)>(&LockItemsList::SetLockItem));
}

}  // namespace inkpaw

// ---- data ----------------------------------------------------------------------------------

bool ink::FieldCodec<inkpaw::LockItem_SO>::Read(const Json& j, inkpaw::LockItem_SO& out,
                                                ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Expected("an object with \"typeLock\" and \"price\"", j);
    return false;
  }
  inkpaw::LockItem_SO read;
  bool ok = true;
  for (const auto& [key, value] : j.items()) {
    auto place = ctx.At(key);
    if (key == "typeLock") {
      ok = FieldCodec<inkpaw::TypeOfLock>::Read(value, read.typeLock, ctx) && ok;
    } else if (key == "price") {
      ok = FieldCodec<int>::Read(value, read.price, ctx) && ok;
    } else {
      ctx.Error("unknown key \"" + key + "\" (expected \"typeLock\" or \"price\")");
      ok = false;
    }
  }
  if (ok) out = read;
  return ok;
}

ink::Json ink::FieldCodec<inkpaw::LockItem_SO>::Write(const inkpaw::LockItem_SO& entry,
                                                      WriteContext& ctx) {
  return Json{{"typeLock", FieldCodec<inkpaw::TypeOfLock>::Write(entry.typeLock, ctx)},
              {"price", entry.price}};
}
