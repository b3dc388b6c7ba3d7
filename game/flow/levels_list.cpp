/*
 * Shows a mode's levels as pages of tiles and starts the one that is clicked. Opening the window
 * picks the page of the current level, then UpdateUI switches the state and refills one shared set
 * of tiles with that page's numbers and states. A tile's click goes through OpenLevel, which
 * stores the number in the levels controller and asks for the LoadLevel state. The highest passed
 * level is kept per mode in the preferences and decides which tiles are open.
 */
#include "game/flow/levels_list.h"

#include <algorithm>
#include <string>

#include "game/flow/levels_controller.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_sprite.h"
#include "shell/analytics.h"

namespace inkpaw {
namespace {

using State = QW_MainController_State;
using ItemState = QW_ListOfLevels_ItemUI_State;

// The mode's prefsPostfix is appended, which keeps the modes' records apart. Changing this text
// would leave saved progress behind under the old key.
constexpr std::string_view kLastPassedLevelKey = "QW_ListOfLevels_lastPassedLevel";
// The length a tile's sprite, colour and mark lists must have to be used, with one entry per state
// value.
constexpr size_t kStateCount = 4;

void SetActiveIf(const ink::Ref<ink::GameObject>& object, bool active) {
  if (ink::GameObject* o = object.get()) o->SetActive(active);
}

}  // namespace

// ---- QW_ListOfLevels ------------------------------------------------------------------------

QW_MainController* QW_ListOfLevels::Controller() const {
  QW_MainController* main = QW_MainController::Of(mc);
  if (!main) ink::Log::Error("mc == null");
  return main;
}

QW_Mode* QW_ListOfLevels::CurrentMode() const {
  QW_MainController* main = QW_MainController::Of(mc);
  QW_Modes* modes = main ? main->modes.get() : nullptr;
  return modes ? modes->curMode.get() : nullptr;
}

int QW_ListOfLevels::lastPassedLevel() const {
  const QW_Mode* mode = CurrentMode();
  const std::string postfix = mode ? mode->prefsPostfix : std::string();
  // The default 0 is what leaves level 1 open in StateOf, since 0 < 0 is false.
  return ink::PrefsOf(engine()).GetInt(std::string(kLastPassedLevelKey) + postfix, 0);
}

void QW_ListOfLevels::SetLastPassedLevel(int value) {
  // The record can only rise: after level 7, winning level 3 again stores nothing and sends no
  // analytics entry.
  if (value <= lastPassedLevel()) return;
  AnalyticsEventer::AddLog("Level_" + std::to_string(value));
  const QW_Mode* mode = CurrentMode();
  const std::string postfix = mode ? mode->prefsPostfix : std::string();
  ink::PrefsOf(engine()).SetInt(std::string(kLastPassedLevelKey) + postfix, value);
}

// With 3 as the highest passed and 2 as the current level, 2 is Current, 1, 3 and 4 are open, and
// 5 is Closed because 3 < 4. The current level is tested first, so it is not shown closed.
ItemState QW_ListOfLevels::StateOf(int n, int current, int lastPassed, bool completedWithoutSkip) {
  if (n == current) return ItemState::Current;
  if (lastPassed < n - 1) return ItemState::Closed;  // more than one beyond the highest passed
  return completedWithoutSkip ? ItemState::Opened : ItemState::OpenedButNotCompleted;
}

// A page is needed when the pages before it cannot hold all levels: with 20 per page and 45
// levels, buttons 0, 1 and 2 show (20, 20 and 40 < 45) and 3 does not. Button 0 is judged like
// button 1, so a single page shows no buttons.
bool QW_ListOfLevels::PageButtonShown(int index, int perPage, int count) {
  return perPage * std::max(index, 1) < count;
}

void QW_ListOfLevels::BtnOpenWindow() {
  const QW_Mode* mode = CurrentMode();
  const int current = mode ? mode->currentLevel() : 1;
  // Levels count from 1 and pages from 0: with 20 per page, level 20 is on page 0 and level 21 on
  // page 1. The test avoids a division by zero.
  curListIndex = itemsPerList > 0 ? (current - 1) / itemsPerList : 0;
  UpdateUI();
}

void QW_ListOfLevels::UpdateUI() {
  QW_MainController* main = Controller();
  if (!main) return;
  main->SetState(State::LevelsList);
  if (!isitemGenerated) GenerateTiles();
  const QW_Mode* mode = CurrentMode();
  if (!mode) {
    ink::Log::Error("curMode == null");
    return;
  }
  ShowTiles(*mode);
  if (SimpleItemsGenerator* generator = itemsGenerator.get()) generator->EnableGrid();
  if (ink::ScrollView* view = scrollView.get()) view->ResetPosition();
  ShowPageButtons(mode->countLevels);
  engine().trace().Write("levels_list", {{"page", static_cast<int64_t>(curListIndex)},
                                         {"current", static_cast<int64_t>(mode->currentLevel())},
                                         {"count", static_cast<int64_t>(mode->countLevels)}});
}

// The tiles are made once, on the first opening, and kept for every page and mode.
void QW_ListOfLevels::GenerateTiles() {
  SimpleItemsGenerator* generator = itemsGenerator.get();
  if (!generator) {
    ink::Log::Error("itemsGenerator == null");
    return;
  }
  generator->Generate();
  isitemGenerated = true;
  itemsUI.clear();
  // Read straight after Generate() returns, so itemsUI holds the tiles made by then. Objects
  // without the tile component are left out, and a tile's number follows its place in itemsUI.
  for (const auto& object : generator->itemObjectsList)
    if (ink::GameObject* o = object.get())
      if (auto* tile = o->GetComponent<QW_ListOfLevels_ItemUI>()) itemsUI.emplace_back(tile);
}

void QW_ListOfLevels::ShowTiles(const QW_Mode& mode) {
  const int current = mode.currentLevel();
  const int count = mode.countLevels;
  const int last = lastPassedLevel();
  for (size_t i = 0; i < itemsUI.size(); ++i) {
    QW_ListOfLevels_ItemUI* tile = itemsUI[i].get();
    if (!tile) continue;
    const int n = static_cast<int>(i) + 1 + itemsPerList * curListIndex;
    // Set before SetState, which redraws the label from levelIndex. With 20 per page, the first
    // tile of page 1 is level 21.
    tile->levelIndex = n;
    if (n > count) {
      // Closed as well as hidden, so that OnClick ignores a tile that stands for no level.
      tile->SetState(ItemState::Closed);
      tile->gameObject().SetActive(false);
      continue;
    }
    tile->gameObject().SetActive(true);
    tile->SetState(StateOf(n, current, last, mode.IsCompletedWithoutSkip(n)));
  }
}

void QW_ListOfLevels::ShowPageButtons(int count) {
  for (size_t i = 0; i < listsButtons.size(); ++i) {
    ink::GameObject* button = listsButtons[i].get();
    if (!button) continue;
    // Visibility follows the button's position in listsButtons, while the selected mark follows
    // the button's own listIndex, so the two must agree.
    button->SetActive(PageButtonShown(static_cast<int>(i), itemsPerList, count));
    if (auto* page = button->GetComponent<QW_BtnSetListIndex>()) page->ShowSelected(curListIndex);
  }
}

void QW_ListOfLevels::SetListIndex(int index) {
  curListIndex = index;
  UpdateUI();
}

void QW_ListOfLevels::BtnCloseWindow() {
  if (QW_MainController* main = Controller()) main->SetState(State::StartMenu);
}

void QW_ListOfLevels::OpenLevel(int level) {
  QW_MainController* main = Controller();
  if (!main) return;
  QW_LevelsController* levels = main->levelsController.get();
  if (!levels) {
    ink::Log::Error("levelsController == null");
    return;
  }
  // Without a template LoadLevel has to look one up, even when the same level is chosen again. The
  // number must be stored before the state changes, because LoadLevel() reads it.
  levels->levelTemplate.reset();
  levels->SetCurrentLevel(level);
  main->SetState(State::LoadLevel);
}

INK_REFLECT(QW_ListOfLevels) {
  type.Field("mc", &QW_ListOfLevels::mc)
      .Field("itemsPerList", &QW_ListOfLevels::itemsPerList)
      .Field("listWindow", &QW_ListOfLevels::listWindow)
      .Field("scrollView", &QW_ListOfLevels::scrollView)
      .Field("listsButtons", &QW_ListOfLevels::listsButtons)
      .Field("itemsGenerator", &QW_ListOfLevels::itemsGenerator)
      .Field("isitemGenerated", &QW_ListOfLevels::isitemGenerated)
      .Field("itemsUI", &QW_ListOfLevels::itemsUI)
      .Field("curListIndex", &QW_ListOfLevels::curListIndex);
  type.Method("BtnOpenWindow", &QW_ListOfLevels::BtnOpenWindow)
      .Method("UpdateUI", &QW_ListOfLevels::UpdateUI)
      .Method("SetListIndex", &QW_ListOfLevels::SetListIndex)
      .Method("BtnCloseWindow", &QW_ListOfLevels::BtnCloseWindow)
      .Method("OpenLevel", &QW_ListOfLevels::OpenLevel);
}

// ---- QW_ListOfLevels_ItemUI -----------------------------------------------------------------

void QW_ListOfLevels_ItemUI::SetState(State newState) {
  state = newState;
  UpdateItem();
}

void QW_ListOfLevels_ItemUI::UpdateItem() {
  if (ink::Label* label = levelIndexUI.get()) {
    label->SetText(std::to_string(levelIndex));
    label->SetEnabled(state != State::Current);
    label->color = state == State::Closed ? colorLabelOff : colorLabelOn;
  }
  // The state's numeric value indexes the lists. A list whose length is not kStateCount is ignored
  // as a whole, which leaves that part of the tile as it was.
  const size_t index = static_cast<size_t>(state);
  if (ink::UISprite* bg = spriteBg.get()) {
    if (bgSprites.size() == kStateCount) bg->sprite = bgSprites[index];
    if (bgColors.size() == kStateCount) bg->color = bgColors[index];
  }
  if (stateMarks.size() == kStateCount)
    for (size_t i = 0; i < kStateCount; ++i) SetActiveIf(stateMarks[i], i == index);
}

void QW_ListOfLevels_ItemUI::OnClick() {
  // Closed tiles alone are refused; the current level can be chosen again.
  if (state == State::Closed) return;
  QW_MainController* main = mc.get();
  QW_ListOfLevels* list = main ? main->listOfLevels.get() : nullptr;
  if (!list) {
    ink::Log::Error(main ? "listOfLevels == null" : "mc == null");
    return;
  }
  list->OpenLevel(levelIndex);
}

INK_REFLECT(QW_ListOfLevels_ItemUI) {
  type.Field("mc", &QW_ListOfLevels_ItemUI::mc)
      .Field("state", &QW_ListOfLevels_ItemUI::state)
      .Field("spriteBg", &QW_ListOfLevels_ItemUI::spriteBg)
      .Field("levelIndexUI", &QW_ListOfLevels_ItemUI::levelIndexUI)
      .Field("colorLabelOn", &QW_ListOfLevels_ItemUI::colorLabelOn)
      .Field("colorLabelOff", &QW_ListOfLevels_ItemUI::colorLabelOff)
      .Field("bgSprites", &QW_ListOfLevels_ItemUI::bgSprites)
      .Field("bgColors", &QW_ListOfLevels_ItemUI::bgColors)
      .Field("stateMarks", &QW_ListOfLevels_ItemUI::stateMarks)
      .Field("levelIndex", &QW_ListOfLevels_ItemUI::levelIndex);
  type.Method("UpdateItem", &QW_ListOfLevels_ItemUI::UpdateItem)
      .Method("OnClick", &QW_ListOfLevels_ItemUI::OnClick);
}

// ---- QW_ListOfLevels_Generator --------------------------------------------------------------

void QW_ListOfLevels_Generator::Generate() {
  // Asks for one page of tiles, not one per level, since the pages reuse them.
  QW_MainController* main = QW_MainController::Instance();
  QW_ListOfLevels* list = main ? main->listOfLevels.get() : nullptr;
  if (!list) ink::Log::Error("Count Levels == 0");
  StartCoroutine(Generate_Cor(list ? list->itemsPerList : 0, startFramesDelay));
}

void QW_ListOfLevels_Generator::CustomInit(int /*index*/, ink::GameObject& created) {
  auto* tile = created.GetComponent<QW_ListOfLevels_ItemUI>();
  if (!tile) {
    LogError("QW_ListOfLevels_ItemUI Not Found");
    return;
  }
  // OnClick reaches the list through mc, so a tile without it cannot open a level. The index is
  // not needed, as ShowTiles numbers the tiles on each refresh.
  tile->mc = QW_MainController::Instance();
}

INK_REFLECT(QW_ListOfLevels_Generator) {}

// ---- QW_BtnSetListIndex ---------------------------------------------------------------------

void QW_BtnSetListIndex::OnClick() {
  QW_MainController* main = QW_MainController::Instance();
  if (QW_ListOfLevels* list = main ? main->listOfLevels.get() : nullptr)
    list->SetListIndex(listIndex);
}

// ShowPageButtons calls this on the buttons at each refresh, so the mark leaves the old page when
// another is shown.
void QW_BtnSetListIndex::ShowSelected(int shownPage) {
  SetActiveIf(selectedMark, listIndex == shownPage);
}

INK_REFLECT(QW_BtnSetListIndex) {
  type.Field("listIndex", &QW_BtnSetListIndex::listIndex)
      .Field("selectedMark", &QW_BtnSetListIndex::selectedMark);
  type.Method("OnClick", &QW_BtnSetListIndex::OnClick);
}

}  // namespace inkpaw
