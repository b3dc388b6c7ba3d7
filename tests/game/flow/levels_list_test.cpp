// The levels list in the flow tests' scene: the tiles' looks and the page buttons for a mode's
// progress, the page that opens, replaying a reached level, the highest passed level and its
// analytics event, and the faults of the tile generator.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/flow/levels_list.h"
#include "game/flow/mode_select_ui.h"
#include "platform/services/analytics_local.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_sprite.h"
#include "shell/analytics.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/src/run_program.h"

namespace inkpaw::test {
namespace {

using ItemState = QW_ListOfLevels_ItemUI_State;

// The tests drive the list on the scene object "List" and read the result back as short texts:
// Looks for the tiles, PageButtons and SelectedPages for the page buttons. One comparison then
// covers the whole page, so a tile that keeps its look from an earlier opening shows up as well.
class LevelsListTest : public FlowTest {
 protected:
  // The base set-up has to run before the list can be looked up. A failed ASSERT here makes gtest
  // skip the test body, so the tests use list without a null check.
  void SetUp() override {
    FlowTest::SetUp();
    list = Get<QW_ListOfLevels>("List");
    ASSERT_NE(list, nullptr);
  }

  QW_Mode* Mode(const std::string& name) const { return Get<QW_Mode>("Modes/" + name); }
  // Tiles exist once the list has been opened, so call BtnOpenWindow first. The index counts
  // within the page, not levels: on page 2, Tile(0) is level 201. A bad index throws from at().
  QW_ListOfLevels_ItemUI* Tile(size_t i) const { return list->itemsUI.at(i).get(); }

  // The looks of the page's tiles in order, run-length: "O2 B1 C1 X26 -70" (O Opened, C Current,
  // B OpenedButNotCompleted, X Closed, - hidden).
  std::string Looks() const {
    std::string out;
    char last = 0;
    int run = 0;
    // Writes the finished run as letter and length. The run check makes the very first call write
    // nothing, as no letter has been read yet.
    auto flush = [&] {
      if (run) out += (out.empty() ? "" : " ") + std::string(1, last) + std::to_string(run);
    };
    for (const auto& ref : list->itemsUI) {
      const QW_ListOfLevels_ItemUI* tile = ref.get();
      // The state's number picks the letter, so the text depends on the enum order Opened,
      // Current, OpenedButNotCompleted, Closed. A change of that order must be made in this string
      // too.
      char c = "OCBX"[static_cast<int>(tile->state)];
      // Tested after the state, so a hidden tile reads as '-' whatever state it still holds.
      if (!tile->gameObject().activeSelf()) c = '-';
      // The flush must come before last changes, because it writes the letter of the run that has
      // just ended.
      if (c != last) flush(), last = c, run = 0;
      ++run;
    }
    // No change of letter follows the last run, so it has to be written here.
    flush();
    return out;
  }
  std::vector<bool> PageButtons() const {
    std::vector<bool> shown;
    for (int i = 0; i < 3; ++i)
      shown.push_back(Object("UI/List/Pages/Page" + std::to_string(i))->activeSelf());
    return shown;
  }
  // Joins the numbers of all pages whose mark is on: "2" means page 2 alone, "02" would mean two
  // marks at once, and an empty text none.
  std::string SelectedPages() const {
    std::string out;
    for (int i = 0; i < 3; ++i)
      if (Object("UI/List/Pages/Page" + std::to_string(i) + "/Selected")->activeSelf())
        out += std::to_string(i);
    return out;
  }

  QW_ListOfLevels* list = nullptr;
};

TEST_F(LevelsListTest, TileLooksAndPageButtonsFollowTheModesProgress) {
  struct Case {
    const char* what;
    // The current level and the highest passed one are separate: replaying an early level lowers
    // current but not last.
    int count, current, last;
    std::vector<int> completed;  // without skipping
    int page;
    std::string looks;
    std::vector<bool> buttons;
  };
  // The first case read tile by tile: 1 and 2 have marks (O2), 3 has none (B1), 4 has one (O1), 5
  // has none (B1), 6 is current (C1), 7 to 30 are closed (X24), and 70 of the 100 tiles are left
  // over. The expected page is (current - 1) / 100 in whole numbers: 100 gives 0, 101 gives 1, 230
  // gives 2.
  const std::vector<Case> cases = {
      {"highest passed 5, current 6; levels 3 and 5 skipped; 30 levels",
       30,
       6,
       5,
       {1, 2, 4},
       0,
       "O2 B1 O1 B1 C1 X24 -70",
       {false, false, false}},
      {"an earlier level replayed: the next after the highest passed is open",
       30,
       3,
       6,
       {1, 2, 4, 5, 6},
       0,
       "O2 C1 O3 B1 X23 -70",
       {false, false, false}},
      {"current 100 is the last tile of page 0", 250, 100, 99, {}, 0, "B99 C1", {true, true, true}},
      {"current 101 opens page 1", 250, 101, 100, {}, 1, "C1 X99", {true, true, true}},
      {"the last page shows only its levels",
       250,
       230,
       229,
       {},
       2,
       "B29 C1 X20 -50",
       {true, true, true}},
      {"exactly one page has no page buttons", 100, 1, 0, {}, 0, "C1 X99", {false, false, false}},
      {"one level more gives two", 101, 1, 0, {}, 0, "C1 X99", {true, true, false}},
  };
  QW_Mode* draw = Mode("Draw");
  modes->SetModeIndex(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    draw->countLevels = c.count;
    // The count must be set before the level, because the level is clamped to it: with the count
    // still at 30, level 100 would be stored as 30.
    draw->SetCurrentLevel(c.current);
    // Written straight to the prefs, since the list's own setter keeps only a higher value and the
    // cases also go down, from 229 to 0.
    prefs().SetInt("QW_ListOfLevels_lastPassedLevel_draw", c.last);
    // The cases share one set of prefs. Marks left from the second case would turn the B tiles of
    // levels 1, 2, 4, 5 and 6 into O in the next one.
    for (int n = 1; n <= c.count; ++n)
      prefs().DeleteKey("QW_LevelCompletedWithoutSkip_" + std::to_string(n) + "_draw");
    for (int n : c.completed)
      prefs().SetInt("QW_LevelCompletedWithoutSkip_" + std::to_string(n) + "_draw", 1);

    list->BtnOpenWindow();
    EXPECT_EQ(mc->state, State::LevelsList);
    EXPECT_TRUE(Object("UI/List")->activeSelf());
    EXPECT_FALSE(Object("UI/Start")->activeSelf());
    EXPECT_EQ(list->curListIndex, c.page);
    EXPECT_EQ(Tile(0)->levelIndex, 1 + 100 * c.page);
    EXPECT_EQ(Looks(), c.looks);
    EXPECT_EQ(PageButtons(), c.buttons);
    EXPECT_EQ(SelectedPages(), std::to_string(c.page));
  }
  // The tiles were made once, on the first opening.
  EXPECT_EQ(Object("UI/List/View/Grid")->children().size(), 100u);
}

TEST_F(LevelsListTest, TheLookOfATileFollowsItsState) {
  modes->SetModeIndex(1);
  list->BtnOpenWindow();
  // The fifth tile of page 0 is level 5, so its text has to stay "5" in all four states, even
  // while the number is hidden.
  QW_ListOfLevels_ItemUI* tile = Tile(4);
  const ink::Label* number = tile->levelIndexUI.get();
  const ink::UISprite* bg = tile->spriteBg.get();
  struct Row {
    ItemState state;
    bool numberShown;
    uint32_t numberColor, bgColor;
    const char* mark;
  };
  const std::vector<Row> rows = {
      {ItemState::Opened, true, 0xFFFFFFFF, 0x00FF00FF, "Check"},
      {ItemState::Current, false, 0xFFFFFFFF, 0xFFA500FF, "Play"},
      {ItemState::OpenedButNotCompleted, true, 0xFFFFFFFF, 0x0000FFFF, ""},
      {ItemState::Closed, true, 0x808080FF, 0xC0C0C0FF, "Lock"},
  };
  // The same tile goes through all rows, so a state must also undo the one before: the number
  // hidden by Current has to return for OpenedButNotCompleted, and the Play mark has to go.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(ink::EnumName(row.state)));
    tile->SetState(row.state);
    EXPECT_EQ(number->text, "5");
    EXPECT_EQ(number->enabled(), row.numberShown);
    EXPECT_EQ(number->color, ink::Color::FromHex(row.numberColor));
    EXPECT_EQ(bg->color, ink::Color::FromHex(row.bgColor));
    std::string marks;
    for (const char* mark : {"Check", "Play", "Lock"})
      if (tile->gameObject().Find(mark)->activeSelf()) marks += mark;
    EXPECT_EQ(marks, row.mark);
  }
}

TEST_F(LevelsListTest, AReachedTilePlaysItsLevelAfreshAndALockedOneDoesNothing) {
  Mode("Puzzle")->SetCurrentLevel(2);
  prefs().SetInt("QW_ListOfLevels_lastPassedLevel", 1);
  list->BtnOpenWindow();
  ASSERT_EQ(Looks(), "B1 C1 X1 -97");

  Tile(2)->OnClick();  // level 3 is locked
  EXPECT_EQ(mc->state, State::LevelsList);
  EXPECT_EQ(Mode("Puzzle")->currentLevel(), 2);

  // A kept template of the level would be reused by a retry; the list loads the level afresh.
  levels->lastLoadedLevelPath = "Flow/Puzzle/Level1";
  // The kept template has the path of level 1 but another name. Had the click reused it, LevelName
  // would be "Kept" instead of "PuzzleLevel1".
  levels->levelTemplate =
      ink::Template::Parse(R"({"name": "Kept", "components": [{"type": "QW_Level"}]})", "Kept");
  Tile(0)->OnClick();
  EXPECT_EQ(mc->state, State::Game);
  EXPECT_EQ(LevelName(), "PuzzleLevel1");
  EXPECT_EQ(Mode("Puzzle")->currentLevel(), 1);
  EXPECT_FALSE(Object("UI/List")->activeSelf());

  // The current level's own tile plays it too; the list reopens on the page it is on.
  list->BtnOpenWindow();
  // Level 1 is current now. Level 2 stays open because it follows the highest passed level, 1,
  // which the replay has not changed.
  EXPECT_EQ(Looks(), "C1 B1 X1 -97");
  Tile(0)->OnClick();
  EXPECT_EQ(mc->state, State::Game);
  list->BtnCloseWindow();
  EXPECT_EQ(mc->state, State::StartMenu);
}

TEST_F(LevelsListTest, PageButtonsShowTheirPageFromTheTop) {
  Mode("Puzzle")->countLevels = 250;
  list->BtnOpenWindow();
  ink::GameObject* grid = Object("UI/List/View/Grid");
  // Taken before the scroll, so the last check compares with the resting position of the grid and
  // not with a fixed number.
  const float top = grid->transform().localPosition().y;
  ink::ScrollView* view = Get<ink::ScrollView>("UI/List/View");
  view->MoveContent({0, 300});
  Get<QW_BtnSetListIndex>("UI/List/Pages/Page2")->OnClick();
  EXPECT_EQ(list->curListIndex, 2);
  EXPECT_EQ(Tile(0)->levelIndex, 201);
  EXPECT_EQ(Looks(), "X50 -50");
  EXPECT_EQ(SelectedPages(), "2");
  EXPECT_FLOAT_EQ(grid->transform().localPosition().y, top);
}

TEST_F(LevelsListTest, OnlyAHigherPassedLevelIsStoredAndReportedPerMode) {
  const auto trace = std::filesystem::path(::testing::TempDir()) / "levels_list_trace.jsonl";
  ASSERT_TRUE(engine->trace().Open(trace, [] { return 0; }));
  // The process number keeps test processes that run at the same time out of each other's
  // directory.
  analyticsDir =
      std::filesystem::temp_directory_path() / ("inkpaw-levels-list-" + std::to_string(::getpid()));
  std::filesystem::remove_all(analyticsDir);
  engine->AddSystem<ink::LocalAnalytics>(*engine, analyticsDir);
  engine->CreateObject("Analytics").AddComponent<Analytics>();

  StartMode(0);
  levels->LevelCompleted();  // level 1: a new highest
  EXPECT_EQ(list->lastPassedLevel(), 1);
  // The first completion moved the mode on to level 2, so the replay of level 1 needs this step
  // back.
  levels->SetCurrentLevel(1);
  levels->LevelCompleted();  // level 1 again: not higher
  // A lower value is ignored: the stored 1 stays, and the completion of level 2 then raises it to
  // 2.
  list->SetLastPassedLevel(0);
  levels->LevelCompleted();  // level 2
  EXPECT_EQ(prefs().GetInt("QW_ListOfLevels_lastPassedLevel"), 2);
  StartMode(1);
  EXPECT_EQ(list->lastPassedLevel(), 0);
  levels->LevelCompleted();
  EXPECT_EQ(prefs().GetInt("QW_ListOfLevels_lastPassedLevel_draw"), 1);
  EXPECT_EQ(prefs().GetInt("QW_ListOfLevels_lastPassedLevel"), 2);
  // Closed before the file is read back, so that the records are all in it.
  engine->trace().Close();

  std::vector<std::string> events;
  for (const nlohmann::json& r : ReadTrace(trace))
    if (r.value("kind", "") == "analytics") events.push_back(r.value("event", ""));
  // The replay adds no event. The last "Level_1" comes from the Draw mode, as the event name does
  // not carry the mode.
  EXPECT_EQ(events, (std::vector<std::string>{"Level_1", "Level_2", "Level_1"}));
}

TEST_F(LevelsListTest, GeneratorFaultsAreReportedAndLeaveNoTiles) {
  ink::LogCapture log;
  auto* generator = Get<QW_ListOfLevels_Generator>("UI/List/View/Grid");
  // An item that is no tile: reported through the generator's logger, and not taken as a tile.
  generator->itemTemplate = "Flow/Puzzle/Level1";
  // Two items per page give two error messages, one for each item that has no tile component.
  list->itemsPerList = 2;
  list->BtnOpenWindow();
  EXPECT_EQ(log.Count("List: QW_ListOfLevels_ItemUI Not Found"), 2);
  EXPECT_TRUE(list->itemsUI.empty());
  EXPECT_EQ(mc->state, State::LevelsList);

  // Without a running controller the generator knows no count.
  QW_MainController::ResetInstance();
  log.Clear();
  generator->Generate();
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "Count Levels == 0"));
  EXPECT_TRUE(generator->itemObjectsList.empty());
}

}  // namespace
}  // namespace inkpaw::test
