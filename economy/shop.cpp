/*
 * Connects the stored skin index with the cells, buttons and preview on screen. BtnOpenShop makes
 * the cells once and fills shopItems; from then on a skin's index is its position in that vector.
 * Clicks and unlocks on a cell go through QW_ShopServices to SelectItem and BtnChooseItem, which
 * refresh the buttons and marks before raising the static events. The cells must exist before
 * SelectItem can succeed, and BtnChooseItem wears whatever SelectItem took last. Dragging and the
 * hold button both end in QW_ShopPlayerRotation::Rotate.
 */
#include "economy/shop.h"

#include <string>

#include "ads/disable_ads.h"
#include "economy/lock_item.h"
#include "economy/player_skins.h"
#include "economy/rewarded_video_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/input/input.h"
#include "platform/ui/label.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_system.h"
#include "shell/analytics.h"
#include "shell/resources_loader.h"
#include "shell/ui_center_on_click.h"

namespace inkpaw {
namespace {

// An empty reference is skipped, so callers need not test each button or marker.
void SetActiveIf(const ink::Ref<ink::GameObject>& object, bool active) {
  if (ink::GameObject* o = object.get()) o->SetActive(active);
}

}  // namespace

// ---- QW_ShopServices -----------------------------------------------------------------------

ink::Ref<QW_ShopServices> QW_ShopServices::instance_;

// Set in Awake so that Start methods going through Instance(), such as QW_ShopBtnRotate's, find
// it. If two exist, the last to wake is kept.
void QW_ShopServices::Awake() {
  instance_.Reset(this);
}

// ---- QW_Shop -------------------------------------------------------------------------------

ink::Event<> QW_Shop::OnSelectedItemChanged_Static;
ink::Event<> QW_Shop::OnChosenItemChanged_Static;

void QW_Shop::ResetStatics() {
  OnSelectedItemChanged_Static.Clear();
  OnChosenItemChanged_Static.Clear();
}

// The stored number is returned unchecked; CheckChosenItem is what brings it into range.
int QW_Shop::curChosenItem(const ink::Engine& engine) {
  return ink::PrefsOf(engine).GetInt(kChosenItemKey, 0);
}

// Raises no event and makes no save point; BtnChooseItem adds both.
void QW_Shop::SetCurChosenItem(ink::Engine& engine, int value) {
  ink::PrefsOf(engine).SetInt(kChosenItemKey, value);
}

QW_ShopServices* QW_Shop::Services() const {
  return mc ? mc.get() : QW_ShopServices::Instance();
}

// Before the cells exist the generator's name list gives the number, so Start can check the stored
// skin early. Another kind of generator, or none, gives 0.
int QW_Shop::SkinCount() const {
  if (isitemGenerated) return static_cast<int>(shopItems.size());
  const auto* skins = dynamic_cast<const QW_ShopGenerator_Skin*>(itemsGenerator.get());
  return skins ? static_cast<int>(skins->itemNames.size()) : 0;
}

void QW_Shop::Start() {
  CheckChosenItem();
  ShowPreview(false);
  QW_ShopServices* services = Services();
  // Closing only from the shop state keeps a normal start from switching the game state, which is
  // why the preview is hidden separately above.
  if (services && services->isShopState()) BtnCloseShop();
}

void QW_Shop::CheckChosenItem() {
  const int count = SkinCount();
  const int chosen = curChosenItem(engine());
  // A count of 0 means the number is not known, so the stored value stays. With 5 skins, 0 to 4
  // pass, while 5 or -1 is replaced by 0.
  if (count <= 0 || (chosen >= 0 && chosen < count)) return;
  ink::Log::Error("QW_Shop: the stored skin " + std::to_string(chosen) + " (\"" + kChosenItemKey +
                  "\") is not one of the " + std::to_string(count) +
                  " skins; skin 0 is worn and stored");
  SetCurChosenItem(engine(), 0);
}

void QW_Shop::ShowPreview(bool shown) {
  if (QW_ShopPlayerRotation* turner = rotation.get()) SetActiveIf(turner->objectParent, shown);
}

void QW_Shop::BtnOpenShop() {
  QW_ShopServices* services = Services();
  if (!services) {
    ink::Log::Error("mc == null");
    return;
  }
  services->SetShopState(true);
  // The flag is set after Generate(), so an opening that found no generator tries again next time.
  if (!isitemGenerated) {
    SimpleItemsGenerator* generator = itemsGenerator.get();
    if (!generator) {
      ink::Log::Error("QW_Shop: itemsGenerator is not set");
      return;
    }
    generator->Generate();
    isitemGenerated = true;
    shopItems.clear();
    for (const auto& entry : generator->itemObjectsList) {
      // An entry without a QW_ShopItem still takes a place, as an empty reference, so that
      // positions keep matching item indexes. SelectItem refuses such a place and the loops skip
      // it.
      QW_ShopItem* item = entry ? entry->GetComponentInChildren<QW_ShopItem>(true) : nullptr;
      shopItems.emplace_back(item);
      if (item) item->CheckDisableLockItemAds();
    }
    // Laid out after the loop, once the cells exist and CheckDisableLockItemAds has hidden those
    // it must.
    if (ink::Grid* grid = gridUI.get()) {
      grid->SetEnabled(true);
      grid->Reposition();
    }
  }
  // Checked again because the count is now that of the cells made, and SelectItem needs an index
  // among them.
  CheckChosenItem();
  SelectItem(curChosenItem(engine()));
  if (QW_ShopItem* selected = curSelectedItem.get())
    if (UICenterOnClick* centre = selected->uICenterOnClick.get())
      centre->StartCoroutine(centre->Click_Cor());
  // SelectItem draws the highlight but not the worn mark, so a first opening needs this call.
  Update_IsChosen();
  ShowPreview(true);
}

void QW_Shop::BtnCloseShop() {
  if (QW_ShopServices* services = Services()) {
    services->SetShopState(false);
  } else {
    ink::Log::Error("mc == null");
  }
  ShowPreview(false);
}

void QW_Shop::SelectItem(int _itemIndex) {
  // A refused index leaves the earlier selection, buttons and marks as they were and raises no
  // event.
  if (_itemIndex < 0 || _itemIndex >= static_cast<int>(shopItems.size()) ||
      !shopItems[static_cast<size_t>(_itemIndex)]) {
    ink::Log::Error("QW_Shop: no cell " + std::to_string(_itemIndex) + " (the shop has " +
                    std::to_string(shopItems.size()) + ")");
    return;
  }
  // Index and reference change together: BtnChooseItem reads the index, the two unlocking methods
  // read the reference.
  curSelectedItemIndex = _itemIndex;
  QW_ShopItem& cell = *shopItems[static_cast<size_t>(_itemIndex)];
  curSelectedItem.Reset(&cell);
  const bool locked = cell.isLocked();
  const LockItem* lock = cell.lockItem.get();
  // The ADS default for a cell without a lock has no effect, since type counts only when the cell
  // is locked.
  const TypeOfLock type = lock ? lock->typeLock : TypeOfLock::ADS;
  // At most one of the three buttons shows. With skin 2 worn, selecting an unlocked skin 3 shows
  // btnChoose, and selecting skin 2 again hides all three.
  SetActiveIf(btnChoose, !locked && _itemIndex != curChosenItem(engine()));
  SetActiveIf(btnBuy, locked && type == TypeOfLock::Money);
  SetActiveIf(btnUlockForAds, locked && type == TypeOfLock::ADS);
  if (locked && lock)
    if (ink::Label* label = btnBuyPriceUI.get()) label->SetText(std::to_string(lock->price));
  for (size_t i = 0; i < shopItems.size(); ++i)
    if (QW_ShopItem* item = shopItems[i].get())
      item->SetIsSelected(static_cast<int>(i) == _itemIndex);
  // Raised last, so handlers find the index, buttons and highlights already updated.
  OnSelectedItemChanged_Static.Invoke();
}

// Expects an unlocked selection: SelectItem shows btnChoose only for one, and OnLockItemUnlock
// calls this in answer to an unlock.
void QW_Shop::BtnChooseItem() {
  SetCurChosenItem(engine(), curSelectedItemIndex);
  ink::SavePoint(engine(), "skin chosen", {kChosenItemKey});
  // With the new choice stored, selecting the same cell again hides btnChoose. Listeners therefore
  // hear a selection first, then the choice.
  SelectItem(curSelectedItemIndex);
  Update_IsChosen();
  OnChosenItemChanged_Static.Invoke();
}

void QW_Shop::Update_IsChosen() {
  const QW_ShopItem* selected = curSelectedItem.get();
  const LockItem* lock = selected ? selected->lockItem.get() : nullptr;
  // A Crystals lock shows its price but offers no buying.
  SetActiveIf(btnBuy,
              selected && selected->isLocked() && lock && lock->typeLock == TypeOfLock::Money);
  // The mark follows the stored index, so a new choice must be stored before this method runs.
  const int chosen = curChosenItem(engine());
  for (size_t i = 0; i < shopItems.size(); ++i)
    if (QW_ShopItem* item = shopItems[i].get()) item->SetIsChosen(static_cast<int>(i) == chosen);
}

void QW_Shop::BtnBuy() {
  QW_ShopItem* selected = curSelectedItem.get();
  LockItem* lock = selected ? selected->lockItem.get() : nullptr;
  RewardedVideoController* rvc = RewardedVideoController::Instance();
  if (!lock || !rvc) return;
  // A balance equal to the price is enough: at a price of 300, 300 coins open the dialog and 299
  // do nothing.
  if (rvc->CanBuy(lock->price)) lock->ShowLockDialog();
}

// Opens the lock's dialog without a balance test. A resulting unlock comes back through the cell's
// OnLockItemUnlock.
void QW_Shop::BtnUnlockForADS() {
  QW_ShopItem* selected = curSelectedItem.get();
  if (LockItem* lock = selected ? selected->lockItem.get() : nullptr) lock->ShowLockDialog();
}

// ---- QW_ShopItem ---------------------------------------------------------------------------

void QW_ShopItem::SetIsSelected(bool value) {
  __isSelected = value;
  SetActiveIf(obj_IsSelected, value);
}

void QW_ShopItem::SetIsChosen(bool value) {
  __isChosen = value;
  SetActiveIf(obj_IsChosen, value);
}

bool QW_ShopItem::isLocked() const {
  const LockItem* lock = lockItem.get();
  return lock && !lock->available();
}

// Any gap between services and shop gives null and a log entry naming the cell; callers then skip
// the shop part.
QW_Shop* QW_ShopItem::Shop() const {
  QW_ShopServices* services = mc ? mc.get() : QW_ShopServices::Instance();
  QW_Shop* shop = services ? services->shop.get() : nullptr;
  if (!shop) ink::Log::Error("QW_ShopItem on \"" + gameObject().Path() + "\": no shop");
  return shop;
}

void QW_ShopItem::OnEnable() {
  LockItem* lock = lockItem.get();
  if (!lock) return;
  unlock_ = lock->OnLockItemUnlock.Subscribe(*this, [this] { OnLockItemUnlock(); });
  // The lock is remembered because lockItem is public and may have changed by OnDisable, which
  // must unsubscribe from the same event.
  subscribedTo_.Reset(lock);
}

void QW_ShopItem::OnDisable() {
  if (LockItem* lock = subscribedTo_.get()) lock->OnLockItemUnlock.Unsubscribe(unlock_);
  subscribedTo_.Reset();
}

void QW_ShopItem::Click() {
  if (QW_Shop* shop = Shop()) shop->SelectItem(itemIndex());
}

void QW_ShopItem::CheckDisableLockItemAds() {
  const LockItem* lock = lockItem.get();
  // Without a DisableAds_Main nothing is hidden. A hidden cell keeps its place in shopItems, so
  // indexes do not shift.
  const DisableAds_Main* ads = DisableAds_Main::Instance();
  // A free cell (not lockable) is never hidden, whatever type its template gave it.
  if (lock && lock->isLockOnStart && lock->typeLock == TypeOfLock::ADS && ads && !ads->isVideo)
    gameObject().SetActive(false);
}

void QW_ShopItem::OnLockItemUnlock() {
  if (QW_Shop* shop = Shop()) {
    // Selecting must come first, or BtnChooseItem would wear the skin selected earlier.
    shop->SelectItem(itemIndex());
    shop->BtnChooseItem();
  }
  const LockItem* lock = lockItem.get();
  if (!lock) return;
  // Records are written even when no shop was found. Skin 4 bought with coins adds "Buy_Skin" and
  // "Buy_Skin_4"; lock types other than these two add nothing.
  const std::string index = std::to_string(itemIndex());
  if (lock->typeLock == TypeOfLock::ADS) {
    AnalyticsEventer::AddLog("AD_Skin");
    AnalyticsEventer::AddLog("AD_Skin_" + index);
  } else if (lock->typeLock == TypeOfLock::Money) {
    AnalyticsEventer::AddLog("Buy_Skin");
    AnalyticsEventer::AddLog("Buy_Skin_" + index);
  }
}

// ---- QW_ShopGenerator_Skin -----------------------------------------------------------------

void QW_ShopGenerator_Skin::Generate() {
  // BtnOpenShop reads itemObjectsList as soon as this returns, so a cell made later would be
  // missing from shopItems.
  StartCoroutine(Generate_Cor(static_cast<int>(itemNames.size()), startFramesDelay));
}

void QW_ShopGenerator_Skin::CustomInit(int _index, ink::GameObject& entry) {
  QW_ShopItem* item = entry.GetComponentInChildren<QW_ShopItem>(true);
  if (!item) {
    LogError("QW_ShopItem Not Found");
    return;
  }
  item->SetItemIndex(_index);
  item->mc.Reset(QW_ShopServices::Instance());
  // No separator is added: path "skins/" and name "cat" give "skins/cat". The index must lie
  // within itemNames, as it does for the count Generate() passes.
  if (ink::UISprite* picture = item->spriteItemUI.get())
    picture->sprite =
        ResourcesLoader::LoadSprite(engine(), path + itemNames[static_cast<size_t>(_index)]);
  item->SetIsSelected(false);
}

// ---- QW_ShopPlayerRotation -----------------------------------------------------------------

ink::Vector3 QW_ShopPlayerRotation::PointerPosition() const {
  const ink::Input* input = engine().GetSystem<ink::Input>();
  return input ? ink::Vector3(input->mousePosition(), 0) : ink::Vector3(0);
}

// Falls back to 1 because Update divides by the result.
float QW_ShopPlayerRotation::ScreenWidth() const {
  const ink::UISystem* ui = engine().GetSystem<ink::UISystem>();
  const float width = ui ? static_cast<float>(ui->screenSize().width) : 0;
  return width > 0 ? width : 1;
}

void QW_ShopPlayerRotation::Press() {
  isRotate = true;
  // Without this the first Update would turn the preview by the distance from the end of the
  // previous drag.
  oldMousePos = PointerPosition();
}

void QW_ShopPlayerRotation::Release() {
  isRotate = false;
}

void QW_ShopPlayerRotation::Update() {
  if (!isRotate) return;
  mousePos = PointerPosition();
  // Moving 270 pixels left on a 1080 pixel screen gives 0.25, or 25 degrees at speedRotate 100.
  // Each frame measures from the last, so the turns add up to the whole drag.
  deltaX = (oldMousePos.x - mousePos.x) / ScreenWidth();
  Rotate(deltaX * speedRotate);
  oldMousePos = mousePos;
}

void QW_ShopPlayerRotation::Rotate(float _angle) {
  if (ink::GameObject* point = rotatePoint.get()) point->transform().Rotate({0, _angle, 0});
}

// ---- QW_ShopBtnRotate ----------------------------------------------------------------------

void QW_ShopBtnRotate::Start() {
  QW_ShopServices* services = QW_ShopServices::Instance();
  QW_Shop* shop = services ? services->shop.get() : nullptr;
  if (shop) spr = shop->rotation;
  // Without a preview to turn, the button hides itself.
  if (!spr) gameObject().SetActive(false);
}

void QW_ShopBtnRotate::Update() {
  if (!isPressed) return;
  // Frame time keeps the speed even: 100 degrees a second turns 2 degrees in a 0.02 second frame.
  if (QW_ShopPlayerRotation* turner = spr.get()) turner->Rotate(rotateSpeed * time().deltaTime());
}

// ---- reflection ----------------------------------------------------------------------------

INK_REFLECT(QW_ShopServices) {
  type.Field("shop", &QW_ShopServices::shop).Field("playerSkins", &QW_ShopServices::playerSkins);
}

INK_REFLECT(QW_Shop) {
  // Run-time state such as shopItems and curSelectedItem is not registered; BtnOpenShop and
  // SelectItem build it.
  type.Field("mc", &QW_Shop::mc)
      .Field("shopWindow", &QW_Shop::shopWindow)
      .Field("btnChoose", &QW_Shop::btnChoose)
      .Field("btnBuy", &QW_Shop::btnBuy)
      .Field("btnUlockForAds", &QW_Shop::btnUlockForAds)
      .Field("btnBuyPriceUI", &QW_Shop::btnBuyPriceUI)
      .Field("gridUI", &QW_Shop::gridUI)
      .Field("itemsGenerator", &QW_Shop::itemsGenerator)
      .Field("rotation", &QW_Shop::rotation);
  type.Method("BtnOpenShop", &QW_Shop::BtnOpenShop);
  type.Method("BtnCloseShop", &QW_Shop::BtnCloseShop);
  type.Method("SelectItem", &QW_Shop::SelectItem);
  type.Method("BtnChooseItem", &QW_Shop::BtnChooseItem);
  type.Method("BtnBuy", &QW_Shop::BtnBuy);
  type.Method("BtnUnlockForADS", &QW_Shop::BtnUnlockForADS);
}

INK_REFLECT(QW_ShopItem) {
  type.Field("mc", &QW_ShopItem::mc)
      .Field("spriteItemUI", &QW_ShopItem::spriteItemUI)
      .Field("obj_IsSelected", &QW_ShopItem::obj_IsSelected)
      .Field("obj_IsChosen", &QW_ShopItem::obj_IsChosen)
      .Field("uICenterOnClick", &QW_ShopItem::uICenterOnClick)
      .Field("lockItem", &QW_ShopItem::lockItem);
  type.Method("Click", &QW_ShopItem::Click);
  type.Method("CheckDisableLockItemAds", &QW_ShopItem::CheckDisableLockItemAds);
}

INK_REFLECT(QW_ShopGenerator_Skin) {
  type.Field("path", &QW_ShopGenerator_Skin::path)
      .Field("itemNames", &QW_ShopGenerator_Skin::itemNames);
}

INK_REFLECT(QW_ShopPlayerRotation) {
  type.Field("objectParent", &QW_ShopPlayerRotation::objectParent)
      .Field("rotatePoint", &QW_ShopPlayerRotation::rotatePoint)
      .Field("speedRotate", &QW_ShopPlayerRotation::speedRotate);
  type.Method("Press", &QW_ShopPlayerRotation::Press);
  type.Method("Release", &QW_ShopPlayerRotation::Release);
  type.Method("Rotate", &QW_ShopPlayerRotation::Rotate);
}

INK_REFLECT(QW_ShopBtnRotate) {
  type.Field("rotateSpeed", &QW_ShopBtnRotate::rotateSpeed);
  type.Method("OnPress", &QW_ShopBtnRotate::OnPress);
}

}  // namespace inkpaw
