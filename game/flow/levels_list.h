#pragma once
// The levels list: the levels of the current mode in pages of `itemsPerList` tiles, each tile in
// one of four looks (completed, current, reachable but not completed, locked); tapping a
// reachable tile plays that level again. QW_ListOfLevels shows the list and owns the highest
// passed level of each mode; its tiles are QW_ListOfLevels_ItemUI, made once by the
// QW_ListOfLevels_Generator and reused for every page and mode; QW_BtnSetListIndex is a page
// button.
//
// Opened from a mode's list button and, after a mode's last level, by game over. Each time a
// page is shown the trace gets {"kind":"levels_list","page":0,"current":7,"count":10}.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"
#include "platform/data/codecs.h"
#include "shell/items_generator.h"

namespace ink {
class Label;
class ScrollView;
class UISprite;
}  // namespace ink

namespace inkpaw {

class QW_ListOfLevels_ItemUI;
class QW_MainController;
class QW_Mode;

// The look of a tile; also the index of its background sprite, colour and mark.
enum class QW_ListOfLevels_ItemUI_State : int32_t {
  Opened = 0,                 // completed without skipping
  Current = 1,                // the mode's current level
  OpenedButNotCompleted = 2,  // reachable: passed by skipping, or next after the highest passed
  Closed = 3,                 // locked
};
INK_ENUM(QW_ListOfLevels_ItemUI_State, Opened, Current, OpenedButNotCompleted, Closed)

class QW_ListOfLevels : public ink::Component {
  INK_COMPONENT(QW_ListOfLevels, ink::Component)

 public:
  using ItemState = QW_ListOfLevels_ItemUI_State;

  ink::Ref<QW_MainController> mc;
  int itemsPerList = 100;  // tiles per page
  ink::Ref<ink::GameObject> listWindow;
  ink::Ref<ink::ScrollView> scrollView;
  // Page buttons, page i at index i; empty entries are skipped.
  std::vector<ink::Ref<ink::GameObject>> listsButtons;
  ink::Ref<SimpleItemsGenerator> itemsGenerator;
  bool isitemGenerated = false;
  std::vector<ink::Ref<QW_ListOfLevels_ItemUI>> itemsUI;  // the tiles in order
  int curListIndex = 0;                                   // the page shown, from 0

  // The current mode's highest passed level: "QW_ListOfLevels_lastPassedLevel" + its postfix.
  int lastPassedLevel() const;
  // Only a higher value is taken: it sends the analytics event "Level_<value>" and is stored.
  void SetLastPassedLevel(int value);

  // Opens the list on the page that holds the current level.
  void BtnOpenWindow();
  // Shows the list: the LevelsList state, the tiles of page curListIndex, the page buttons.
  void UpdateUI();
  void SetListIndex(int index);
  void BtnCloseWindow();
  // Plays `level` of the current mode (a fresh load of its template).
  void OpenLevel(int level);

  // The look of tile `n` with the mode's current level, its highest passed level and whether
  // `n` was completed without skipping.
  static ItemState StateOf(int n, int current, int lastPassed, bool completedWithoutSkip);
  // Whether page button `index` shows for a mode of `count` levels.
  static bool PageButtonShown(int index, int perPage, int count);

 private:
  QW_MainController* Controller() const;
  QW_Mode* CurrentMode() const;
  void GenerateTiles();
  void ShowTiles(const QW_Mode& mode);
  void ShowPageButtons(int count);
};

class QW_ListOfLevels_ItemUI : public ink::Component {
  INK_COMPONENT(QW_ListOfLevels_ItemUI, ink::Component)

 public:
  using State = QW_ListOfLevels_ItemUI_State;

  ink::Ref<QW_MainController> mc;  // set by the generator
  State state = State::Opened;
  ink::Ref<ink::UISprite> spriteBg;
  ink::Ref<ink::Label> levelIndexUI;
  ink::Color colorLabelOn{1, 1, 1, 1};   // the number on reachable tiles
  ink::Color colorLabelOff{1, 1, 1, 1};  // the number on locked tiles
  // Per state, by its index: the background sprite (none: the sprite's own shape), the
  // background colour, and a mark shown only in that state (a check, a play sign, a lock).
  // Lists of another length than four are not applied.
  std::vector<std::shared_ptr<const ink::Sprite>> bgSprites;
  std::vector<ink::Color> bgColors;
  std::vector<ink::Ref<ink::GameObject>> stateMarks;
  int levelIndex = 0;  // the number shown, from 1

  void SetState(State newState);
  // Brings the number, its colour, the background and the marks in line with the state.
  void UpdateItem();
  // Bound to the tile: plays its level unless it is Closed.
  void OnClick();
};

// Makes the tiles: as many as the list has per page, all before Generate() returns.
class QW_ListOfLevels_Generator : public SimpleItemsGenerator {
  INK_COMPONENT(QW_ListOfLevels_Generator, SimpleItemsGenerator)

 public:
  void Generate() override;
  void CustomInit(int index, ink::GameObject& created) override;
};

// A page button.
class QW_BtnSetListIndex : public ink::Component {
  INK_COMPONENT(QW_BtnSetListIndex, ink::Component)

 public:
  int listIndex = 0;  // the page it opens
  // Shown while its page is the one shown; may be empty.
  ink::Ref<ink::GameObject> selectedMark;

  // Bound to the button: shows its page in the running controller's list.
  void OnClick();
  void ShowSelected(int shownPage);
};

}  // namespace inkpaw
