#pragma once
// The skin shop: a window of the start menu where the player browses the hero's skins in a
// scrolling grid, turns the hero in a preview, unlocks skins with coins or rewarded videos and
// chooses the skin the hero wears.
//
// - QW_ShopServices is what the shop and the skins see of the game around them: the shop and
//   the skins table the main controller holds (its `shop` and `playerSkins`), the switch
//   between the shop and the start menu, and paying coins with the fly-in (the daily rewards
//   pay through it too). The main controller (game/flow) is the implementation.
// - QW_Shop, the window controller, keeps two indexes: the selected skin (highlighted, shown in
//   the preview; lives with the scene) and the chosen one (worn in the levels; stored under
//   "QW_Shop_currentChosenItem"). OnSelectedItemChanged_Static follows every selection,
//   OnChosenItemChanged_Static every choice; the skins (QW_PlayerSkin) listen to both.
// - QW_ShopItem is one cell, with its lock item; QW_ShopGenerator_Skin makes the cells, all
//   before Generate() returns.
// - QW_ShopPlayerRotation turns the preview while the player drags across it (it sits on the
//   drag area and takes its presses); QW_ShopBtnRotate turns it while held.
//
// Analytics: "Buy_Skin" and "Buy_Skin_<index>" for a skin bought with coins, "AD_Skin" and
// "AD_Skin_<index>" for one unlocked by videos.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/ui/widget.h"
#include "shell/items_generator.h"

namespace ink {
class Engine;
class Grid;
class Label;
class UISprite;
}  // namespace ink

namespace inkpaw {

class LockItem;
class QW_PlayerSkins;
class QW_Shop;
class QW_ShopItem;
class QW_ShopPlayerRotation;
class UICenterOnClick;

class QW_ShopServices : public ink::Component {
  INK_COMPONENT(QW_ShopServices, ink::Component)

 public:
  // The services of the running scene: set when they are created, empty once destroyed.
  static QW_ShopServices* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.Reset(); }

  ink::Ref<QW_Shop> shop;
  ink::Ref<QW_PlayerSkins> playerSkins;

  // The game state: the shop (open) or the start menu (closed). Nothing here by itself.
  virtual void SetShopState(bool /*open*/) {}
  // Pays coins the way every reward does: the fly-in, the sound, the balance through the broker.
  // Nothing here by itself.
  virtual void AddMoney(int /*value*/) {}
  // The game is in its shop state.
  virtual bool isShopState() const { return false; }

  void Awake() override;

 private:
  static ink::Ref<QW_ShopServices> instance_;
};

class QW_Shop : public ink::Component {
  INK_COMPONENT(QW_Shop, ink::Component)

 public:
  static constexpr const char* kChosenItemKey = "QW_Shop_currentChosenItem";

  static ink::Event<> OnSelectedItemChanged_Static;
  static ink::Event<> OnChosenItemChanged_Static;
  static void ResetStatics();

  // The skin the hero wears (stored; 0 when absent).
  static int curChosenItem(const ink::Engine& engine);
  static void SetCurChosenItem(ink::Engine& engine, int value);

  ink::Ref<QW_ShopServices> mc;
  ink::Ref<ink::GameObject> shopWindow;  // shown by the main controller in the Shop state
  ink::Ref<ink::GameObject> btnChoose;
  ink::Ref<ink::GameObject> btnBuy;
  ink::Ref<ink::GameObject> btnUlockForAds;
  ink::Ref<ink::Label> btnBuyPriceUI;
  ink::Ref<ink::Grid> gridUI;  // enabled once the cells exist
  ink::Ref<SimpleItemsGenerator> itemsGenerator;
  bool isitemGenerated = false;
  int curSelectedItemIndex = 0;
  ink::Ref<QW_ShopItem> curSelectedItem;
  std::vector<ink::Ref<QW_ShopItem>> shopItems;  // in generation order
  ink::Ref<QW_ShopPlayerRotation> rotation;      // its objectParent is the preview

  // Bound to the start menu's shop button: the Shop state, the cells (made on the first
  // opening), the worn skin selected and centred, the preview shown.
  void BtnOpenShop();
  // Back to the start menu; the preview hides.
  void BtnCloseShop();
  void SelectItem(int _itemIndex);
  // Wears the selected skin.
  void BtnChooseItem();
  // Buys the selected skin with coins (nothing when the balance is short).
  void BtnBuy();
  // Asks for a video toward the selected skin.
  void BtnUnlockForADS();

  // The number of skins the generator makes (its itemNames), or of the cells once made.
  int SkinCount() const;

  // The first frame closes the shop: the preview hides, and a controller left in the Shop
  // state goes back to the start menu. A stored skin that is not one of the shop's is
  // reported, and skin 0 is stored in its place.
  void Start() override;

 private:
  QW_ShopServices* Services() const;
  void Update_IsChosen();
  void ShowPreview(bool shown);
  void CheckChosenItem();
};

class QW_ShopItem : public ink::Component {
  INK_COMPONENT(QW_ShopItem, ink::Component)

 public:
  ink::Ref<QW_ShopServices> mc;  // set by the generator
  ink::Ref<ink::UISprite> spriteItemUI;
  ink::Ref<ink::GameObject> obj_IsSelected;
  ink::Ref<ink::GameObject> obj_IsChosen;
  ink::Ref<UICenterOnClick> uICenterOnClick;
  ink::Ref<LockItem> lockItem;

  int itemIndex() const { return __itemIndex; }
  void SetItemIndex(int value) { __itemIndex = value; }
  bool isSelected() const { return __isSelected; }
  void SetIsSelected(bool value);
  bool isChosen() const { return __isChosen; }
  void SetIsChosen(bool value);
  // Not available by its lock item (a cell without one is never locked).
  bool isLocked() const;

  // Bound to the cell: selects it.
  void Click();
  // Hides an ADS-locked cell while the build has rewarded videos off.
  void CheckDisableLockItemAds();
  // The lock item unlocked: the cell is selected and worn at once, and analytics hear of it.
  void OnLockItemUnlock();

  void OnEnable() override;
  void OnDisable() override;

 private:
  QW_Shop* Shop() const;

  int __itemIndex = 0;
  bool __isSelected = false;
  bool __isChosen = false;
  ink::Subscription unlock_;
  ink::Ref<LockItem> subscribedTo_;
};

// Makes one cell per name of itemNames; the picture of cell i is the sprite at
// path + itemNames[i].
class QW_ShopGenerator_Skin : public SimpleItemsGenerator {
  INK_COMPONENT(QW_ShopGenerator_Skin, SimpleItemsGenerator)

 public:
  std::string path;
  std::vector<std::string> itemNames;

  void Generate() override;
  void CustomInit(int _index, ink::GameObject& entry) override;
};

// On the preview's drag area: a drag across the full screen width turns the preview by
// speedRotate degrees (to the left: a positive angle).
class QW_ShopPlayerRotation : public ink::Component, public ink::UIPointerHandler {
  INK_COMPONENT(QW_ShopPlayerRotation, ink::Component)

 public:
  ink::Ref<ink::GameObject> objectParent;  // the preview, shown while the shop is open
  ink::Ref<ink::GameObject> rotatePoint;   // what turns, about its own up axis
  float speedRotate = 100;
  bool isRotate = false;
  ink::Vector3 mousePos{0, 0, 0};
  ink::Vector3 oldMousePos{0, 0, 0};

  void Press();
  void Release();
  void Rotate(float _angle);

  void Update() override;
  void OnDisable() override { Release(); }
  void OnUIPress(bool down) override { down ? Press() : Release(); }

 private:
  ink::Vector3 PointerPosition() const;
  float ScreenWidth() const;

  float deltaX = 0;
};

// A press-and-hold button that turns the preview by rotateSpeed degrees a second.
class QW_ShopBtnRotate : public ink::Component, public ink::UIPointerHandler {
  INK_COMPONENT(QW_ShopBtnRotate, ink::Component)

 public:
  float rotateSpeed = 100;  // a negative value turns the other way
  bool isPressed = false;

  void OnPress(bool _isPressed) { isPressed = _isPressed; }

  void Start() override;
  void Update() override;
  void OnDisable() override { isPressed = false; }
  void OnUIPress(bool down) override { OnPress(down); }

 private:
  ink::Ref<QW_ShopPlayerRotation> spr;
};

}  // namespace inkpaw
