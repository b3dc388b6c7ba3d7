// Modes, progress and level loading: clamping and per-mode keys, building the current level
// from its template, the kept template, the background, the skip button, the development check,
// the errors of bad data, and the mode groups of the start menu.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/item_spawner.h"
#include "game/flow/levels_list.h"
#include "game/flow/mode_select_ui.h"
#include "game/flow/tutorial_controller.h"
#include "platform/data/reflect.h"
#include "platform/data/template.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/label.h"
#include "tests/game/flow/flow_fixture.h"

namespace inkpaw::test {
namespace {

// The Puzzle mode uses this key as it stands; the other modes append their postfix, as in
// "QW_LevelsController_currentLevel_draw".
constexpr const char* kLevelKey = "QW_LevelsController_currentLevel";

// The tests rely on the three modes of the scene. Index 0 is Puzzle with 3 levels, no key postfix
// and no template for level 3; index 1 is Draw with 2 levels and "_draw"; index 2 is Broken with
// "_broken", whose level template has no QW_Level on its root. StartMode and SetModeIndex take
// these indices, while Mode takes the object's name.
class LevelsTest : public FlowTest {
 protected:
  QW_Mode* Mode(const std::string& name) const { return Get<QW_Mode>("Modes/" + name); }
  ink::GameObject* SkipButton() const { return Object("UI/GameWindow/Skip"); }
  std::string LevelLabel() const { return Get<ink::Label>("UI/GameWindow/LevelLabel")->text; }
  // A template for the current level that is not its resource.
  static std::shared_ptr<const ink::Template> Custom() {
    // The name "Custom" tells a level built from this template apart from one read from its
    // resource. The QW_Level on the root is needed, because a template without it is refused.
    return ink::Template::Parse(R"({"name": "Custom", "components": [{"type": "QW_Level"}]})",
                                "Custom");
  }
};

TEST_F(LevelsTest, AModeStartsAtLevelOneAndStoresItsLevelClamped) {
  QW_Mode* puzzle = Mode("Puzzle");  // 3 levels
  EXPECT_EQ(puzzle->currentLevel(), 1);
  // Reading the level gives 1 without storing it, so a mode that was never played leaves no key
  // behind.
  EXPECT_FALSE(prefs().HasKey(kLevelKey));
  struct Row {
    int written, stored;
  };
  // Both ends are clamped: 0 and -4 are stored as 1, and 8 as 3. The default of -1 in the check
  // below would reveal a value that was not stored at all.
  for (Row row : std::vector<Row>{{0, 1}, {-4, 1}, {2, 2}, {3, 3}, {3 + 5, 3}}) {
    puzzle->SetCurrentLevel(row.written);
    EXPECT_EQ(prefs().GetInt(kLevelKey, -1), row.stored) << "written " << row.written;
    EXPECT_EQ(puzzle->currentLevel(), row.stored);
  }
}

TEST_F(LevelsTest, TwoModesKeepTheirProgressApart) {
  QW_Mode* puzzle = Mode("Puzzle");
  QW_Mode* draw = Mode("Draw");
  puzzle->SetCurrentLevel(3);
  draw->SetCurrentLevel(2);
  EXPECT_EQ(prefs().GetInt(kLevelKey), 3);
  EXPECT_EQ(prefs().GetInt(std::string(kLevelKey) + "_draw"), 2);
  prefs().SetInt("QW_LevelCompletedWithoutSkip_1", 1);
  // The level number comes before the mode's postfix, so level 2 of Draw and level 2 of Puzzle
  // have different keys.
  prefs().SetInt("QW_LevelCompletedWithoutSkip_2_draw", 1);
  // A mark that exists but holds 0 counts as not completed, which is why Puzzle's count is 1 and
  // not 2.
  prefs().SetInt("QW_LevelCompletedWithoutSkip_2", 0);
  EXPECT_TRUE(puzzle->IsCompletedWithoutSkip(1));
  EXPECT_FALSE(puzzle->IsCompletedWithoutSkip(2));
  EXPECT_FALSE(draw->IsCompletedWithoutSkip(1));
  EXPECT_EQ(puzzle->CountCompletedWithoutSkip(), 1);
  EXPECT_EQ(draw->CountCompletedWithoutSkip(), 1);
}

TEST_F(LevelsTest, TheControllersLevelFollowsTheCurrentModeAndItsLabel) {
  // The controller hands the number to the current mode, here Puzzle, which clamps 9 to its 3
  // levels.
  levels->SetCurrentLevel(9);
  EXPECT_EQ(levels->currentLevel(), 3);
  EXPECT_EQ(LevelLabel(), "Level 3");
  device->SetLanguage("ru");
  modes->SetModeIndex(1);
  levels->SetCurrentLevel(2);
  EXPECT_EQ(LevelLabel(), "2 уровень");
  EXPECT_EQ(Mode("Puzzle")->currentLevel(), 3);
  // The path has no level number; loading appends it, which gives "Flow/Draw/Level2" for the level
  // set above.
  EXPECT_EQ(levels->levelPath(), "Flow/Draw/Level");
  EXPECT_EQ(levels->countLevels(), 2);
}

TEST_F(LevelsTest, StartingAModeBuildsItsCurrentLevelAndPlaysIt) {
  // Switched off first, so that the check after the frame proves that the level switched it on and
  // that it was not simply left on.
  raycaster->SetEnabled(false);
  StartMode(0);
  EXPECT_EQ(mc->state, State::Game);
  ASSERT_EQ(LevelName(), "PuzzleLevel1");
  EXPECT_EQ(mc->level(), levels->level.get());
  EXPECT_TRUE(levels->level->gameObject().activeInHierarchy());
  EXPECT_EQ(levels->loadedLevel, 1);
  EXPECT_EQ(levels->lastLoadedLevelPath, "Flow/Puzzle/Level1");
  EXPECT_EQ(LevelLabel(), "Level 1");
  EXPECT_TRUE(SkipButton()->activeSelf());
  EXPECT_FALSE(Object("Water")->activeSelf()) << "no liquid in the level";
  EXPECT_EQ(drawHelper->curLevel.get(), nullptr);
  EXPECT_TRUE(Object("UI/GameWindow")->activeSelf());
  Frame();
  EXPECT_TRUE(raycaster->enabled()) << "a plain level switches touch routing on";
}

TEST_F(LevelsTest, TheBackgroundRenderersShowTheTextureOfTheLevel) {
  auto* background = Get<ink::LineRenderer>("Background");
  // Held to show that the level's texture goes to the renderer alone: the shared material must
  // still have Bg0 while the renderer shows Bg1.
  const auto shared = levels->backgroundMaterial;
  ASSERT_EQ(background->sharedMaterial(), shared);
  StartMode(0);  // level 1 of two textures: the second
  ASSERT_NE(background->mainTexture(), nullptr);
  EXPECT_EQ(background->mainTexture()->texture, "Flow/Textures/Bg1");
  EXPECT_EQ(background->mainTexture()->scale, ink::Vector2(2, 1)) << "placement kept";
  EXPECT_EQ(shared->mainTexture()->texture, "Flow/Textures/Bg0") << "the asset is untouched";
  levels->LevelCompleted();
  // Level 2 goes back to the first texture. Both results fit level number modulo texture count: 1
  // % 2 is 1 and 2 % 2 is 0.
  mc->SetState(State::LoadLevel);
  EXPECT_EQ(background->mainTexture()->texture, "Flow/Textures/Bg0");
  Frame();
  EXPECT_TRUE(background->isVisible());
}

TEST_F(LevelsTest, ARetryReusesTheKeptTemplateAndACompletedLevelIsReadAgain) {
  // On the last level a completion does not move on, so the path stays "Flow/Draw/Level2"
  // throughout. The reread at the end can then come only from the dropped template, not from a
  // change of path.
  Mode("Draw")->SetCurrentLevel(2);  // the mode's last level
  StartMode(1);
  ASSERT_EQ(LevelName(), "DrawLevel2");
  levels->levelTemplate = Custom();  // kept for "Flow/Draw/Level2"
  levels->ResetLevel();
  EXPECT_EQ(LevelName(), "Custom");
  EXPECT_EQ(mc->state, State::Game);
  mc->ResetLevel();
  EXPECT_EQ(LevelName(), "Custom");
  // No frame has run since the reset, so the old level must be gone at once and not at the end of
  // a frame.
  EXPECT_EQ(engine->FindObjectsOfType<QW_Level>(true).size(), 1u) << "the old one is gone";

  levels->LevelCompleted();
  EXPECT_EQ(levels->currentLevel(), 2) << "the last level stays the current one";
  // Completing drops the kept template; this is what makes the next load read the resource
  // although the path is the same.
  EXPECT_EQ(levels->levelTemplate, nullptr);
  mc->SetState(State::LoadLevel);
  EXPECT_EQ(LevelName(), "DrawLevel2");
}

TEST_F(LevelsTest, CompletingALevelAdvancesToTheNext) {
  StartMode(0);
  // Completing moves the stored progress only. The next level is built when the state is set to
  // LoadLevel.
  levels->LevelCompleted();
  EXPECT_EQ(levels->currentLevel(), 2);
  mc->SetState(State::LoadLevel);
  EXPECT_EQ(LevelName(), "PuzzleLevel2");
  EXPECT_EQ(levels->lastLoadedLevelPath, "Flow/Puzzle/Level2");
}

TEST_F(LevelsTest, TheSkipButtonIsHiddenOnTheLastLevel) {
  Mode("Draw")->SetCurrentLevel(2);
  StartMode(1);
  EXPECT_FALSE(SkipButton()->activeSelf());
  Mode("Draw")->SetCurrentLevel(1);
  // Loading level 1 again must bring the button back, so a load has to set it both ways and not
  // merely hide it on the last level.
  mc->SetState(State::LoadLevel);
  EXPECT_TRUE(SkipButton()->activeSelf());
}

TEST_F(LevelsTest, BackFromALevelRemovesItAndShowsTheStartMenu) {
  StartMode(0);
  levels->BtnBackFromLevel();
  EXPECT_EQ(levels->level.get(), nullptr);
  EXPECT_TRUE(engine->FindObjectsOfType<QW_Level>(true).empty());
  EXPECT_EQ(mc->state, State::StartMenu);
  EXPECT_TRUE(Object("UI/Start")->activeSelf());
}

TEST_F(LevelsTest, AMissingLevelTemplateIsNamedAndLeavesTheStateAtLoadLevel) {
  // Level 1 is loaded first so that there is an old level, which must be gone even though the new
  // one cannot be built.
  StartMode(0);
  Mode("Puzzle")->SetCurrentLevel(3);  // within range, but there is no Level3
  ink::LogCapture log;
  mc->SetState(State::LoadLevel);
  EXPECT_TRUE(
      log.Contains(ink::LogLevel::Error, R"(Level template "Flow/Puzzle/Level3" not found)"))
      << ::testing::PrintToString(log.Texts());
  // A good load moves on to Game by itself; a failed one stays here with no level and no game
  // window.
  EXPECT_EQ(mc->state, State::LoadLevel);
  EXPECT_EQ(levels->level.get(), nullptr);
  EXPECT_TRUE(engine->FindObjectsOfType<QW_Level>(true).empty()) << "level 1 was unloaded";
  EXPECT_FALSE(Object("UI/GameWindow")->activeSelf());
  Frame(2);
  // Nothing needs a restart after the failure: a level that exists and another LoadLevel are
  // enough.
  Mode("Puzzle")->SetCurrentLevel(2);
  mc->SetState(State::LoadLevel);
  EXPECT_EQ(LevelName(), "PuzzleLevel2") << "the game goes on";
}

TEST_F(LevelsTest, ALevelTemplateWithoutALevelRootIsRefusedAndRemoved) {
  ink::LogCapture log;
  StartMode(2);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error,
                           R"(Level template "Flow/NoLevel/Level1" has no QW_Level on its root)"));
  EXPECT_EQ(mc->state, State::LoadLevel);
  // The root can be checked only after the object has been built, so the refused object has to be
  // removed again.
  EXPECT_EQ(engine->Find("NotALevel"), nullptr);
}

TEST_F(LevelsTest, ALevelNumberAboveTheModesCountIsAWrongLevel) {
  StartMode(0);
  // Set directly after level 1 was loaded, so that no level number from 1 up is within the count
  // any more.
  Mode("Puzzle")->countLevels = 0;  // an inconsistent mode
  ink::LogCapture log;
  mc->SetState(State::LoadLevel);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "Wrong Level !!!"));
  EXPECT_EQ(mc->state, State::LoadLevel);
  EXPECT_EQ(levels->level.get(), nullptr);
  // loadedLevel keeps the number of the last load that worked, while level is already empty. It is
  // therefore no sign that a level is present.
  EXPECT_EQ(levels->loadedLevel, 1) << "nothing was loaded";
}

TEST_F(LevelsTest, ABadModeIndexIsReportedAndEmptiesTheCurrentMode) {
  ink::LogCapture log;
  EXPECT_EQ(modes->GetMode(-1), nullptr);
  EXPECT_EQ(modes->GetMode(3), nullptr);
  EXPECT_EQ(log.Count("Wrong Mode Index"), 2);
  modes->SetModeIndex(1);
  EXPECT_EQ(modes->curMode.get(), Mode("Draw"));
  EXPECT_EQ(modes->curModePostfix(), "_draw");
  modes->SetModeIndex(7);
  EXPECT_EQ(modes->curMode.get(), nullptr);
  // A refused index is not stored, so GetModeIndex still gives 1 while curMode is empty. Test
  // curMode, not the index, to learn whether there is a mode.
  EXPECT_EQ(modes->GetModeIndex(), 1);
  EXPECT_EQ(modes->curModePostfix(), "");
  mc->SetState(State::LoadLevel);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "curMode == null"));
  EXPECT_EQ(mc->state, State::LoadLevel);
}

TEST_F(LevelsTest, ADrawingLevelIsRegisteredAndWaitsForItsPhysics) {
  StartMode(1);
  auto* level = dynamic_cast<QW_LevelWithDraw*>(levels->level.get());
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(drawHelper->curLevel.get(), level);
  EXPECT_TRUE(level->gameObject().activeSelf()) << "its template is switched off";
  Frame();
  // Touch routing and the hint depend on the physics: while it is off, routing is off and the hint
  // is shown. SetEnablePhysics(true) turns both round at once, without another frame.
  EXPECT_FALSE(raycaster->enabled()) << "no touch routing while drawing";
  EXPECT_FALSE(level->isPhysicEnable);
  EXPECT_TRUE(level->gameObject().Find("Hint")->activeSelf());
  level->SetEnablePhysics(true);
  EXPECT_TRUE(raycaster->enabled());
  EXPECT_FALSE(level->gameObject().Find("Hint")->activeSelf());

  Mode("Draw")->SetCurrentLevel(2);
  // Level 2 of Draw is a plain level, so loading it must clear the drawing level that level 1
  // registered.
  mc->SetState(State::LoadLevel);
  EXPECT_EQ(drawHelper->curLevel.get(), nullptr) << "a plain level registers none";
}

TEST_F(LevelsTest, ALevelPlacedInTheSceneIsTakenOnTheFirstLoadOnly) {
  ink::GameObject& placed = Spawn("Flow/Puzzle/Level2");
  placed.SetName("Placed");
  // The second start destroys the placed object, after which the plain reference must not be used.
  // This Ref turns false instead and can still be tested.
  ink::Ref<ink::GameObject> placedRef(&placed);
  // Names the path that the copy of the placed level will stand for. It has to be the path of the
  // current level, or the second start would read the resource.
  levels->lastLoadedLevelPath = "Flow/Puzzle/Level1";
  StartMode(0);
  // The first start merely takes over the placed level and leaves the state alone; it takes a
  // second start to build a level and reach Game.
  EXPECT_EQ(mc->state, State::StartMenu);
  EXPECT_EQ(levels->level.get(), placed.GetComponent<QW_Level>());
  EXPECT_FALSE(levels->_debug_FirstCheck);
  // The next load replaces the placed level by its copy, kept for the path of level 1.
  StartMode(0);
  EXPECT_EQ(mc->state, State::Game);
  EXPECT_FALSE(placedRef);
  EXPECT_EQ(LevelName(), "Placed");
  EXPECT_TRUE(levels->level->gameObject().activeSelf());
  // Another level's path reads its resource.
  levels->LevelCompleted();
  mc->SetState(State::LoadLevel);
  EXPECT_EQ(LevelName(), "PuzzleLevel2");
}

TEST_F(LevelsTest, APlacedLevelCopyIsNotUsedForAnotherPath) {
  Spawn("Flow/Puzzle/Level2").SetName("Placed");
  StartMode(0);  // lastLoadedLevelPath is empty
  // The first start took the placed level, but its copy belongs to no path that matches level 1,
  // so this one reads the resource.
  StartMode(0);
  EXPECT_EQ(LevelName(), "PuzzleLevel1");
}

// ---- mode groups ----------------------------------------------------------------------------

class ModeGroupTest : public LevelsTest {
 protected:
  // A mode group built with its fields set before it wakes.
  QW_ModeSelectUI& MakeGroup(int index, bool withController = true) {
    // The object is staged, so the component does not wake while its fields are being filled.
    ink::GameObject& o = engine->CreateStaged("ModeGroup");
    auto& group = o.AddComponent<QW_ModeSelectUI>();
    if (withController) group.mc = mc;
    group.modeIndex = index;
    group.curLevelLabelUI = &engine->CreateObject("Level", &o).AddComponent<ink::Label>();
    group.maxLevelLabelUI = &engine->CreateObject("Done", &o).AddComponent<ink::Label>();
    // Leaving the staging place wakes the group, which fills its labels or hides itself at this
    // point. Prefs, mode data and log capture must therefore be ready before MakeGroup is called.
    o.SetParent(nullptr);
    return group;
  }
  static std::string Text(const ink::Ref<ink::Label>& label) { return label->text; }
};

TEST_F(ModeGroupTest, ShowsTheModesLevelAndItsLevelsWonWithoutSkipping) {
  // This mode has no level that can be built, but the group needs only its numbers.
  QW_Mode* big = Mode("Broken");
  big->countLevels = 60;
  big->SetCurrentLevel(7);
  // Five marks within 1 to 60 give "5/60". The mark holding 0, the one for level 61 and the one of
  // another mode must not add to it.
  for (int n : {1, 2, 3, 10, 60})
    prefs().SetInt("QW_LevelCompletedWithoutSkip_" + std::to_string(n) + "_broken", 1);
  prefs().SetInt("QW_LevelCompletedWithoutSkip_4_broken", 0);
  prefs().SetInt("QW_LevelCompletedWithoutSkip_61_broken", 1);  // outside the mode
  prefs().SetInt("QW_LevelCompletedWithoutSkip_5", 1);          // another mode
  QW_ModeSelectUI& group = MakeGroup(2);
  EXPECT_EQ(Text(group.curLevelLabelUI), "Level 7");
  EXPECT_EQ(Text(group.maxLevelLabelUI), "5/60");
  device->SetLanguage("ru");
  // The language changed after the labels were filled, so they are filled again here.
  group.InitUI();
  EXPECT_EQ(Text(group.curLevelLabelUI), "7 уровень");
}

TEST_F(ModeGroupTest, ALevelReachedBySkippingIsNotCountedAsCompleted) {
  StartMode(0);
  levels->LevelCompleted();  // what a skip does: progress without the completion mark
  QW_ModeSelectUI& group = MakeGroup(0);
  // The current level has moved on to 2, but no completion mark was written, so the count stays at
  // 0 of 3.
  EXPECT_EQ(Text(group.curLevelLabelUI), "Level 2");
  EXPECT_EQ(Text(group.maxLevelLabelUI), "0/3");
}

TEST_F(ModeGroupTest, TheStartButtonPlaysItsModeAndTheListButtonOpensItsLevels) {
  QW_ModeSelectUI& group = MakeGroup(1);
  // Called by name, as scene data would do it; the ASSERT fails if no such method is registered.
  ASSERT_TRUE(ink::CallMethod(group, "BtnStart"));
  EXPECT_EQ(modes->GetModeIndex(), 1);
  EXPECT_EQ(mc->state, State::Game);
  EXPECT_EQ(LevelName(), "DrawLevel1");
  levels->BtnBackFromLevel();
  // This group belongs to mode 0 while Draw is still current, so opening the list also has to
  // switch the mode.
  ASSERT_TRUE(ink::CallMethod(MakeGroup(0), "BtnOpenLevelsList"));
  EXPECT_EQ(modes->GetModeIndex(), 0);
  EXPECT_EQ(mc->state, State::LevelsList);
  EXPECT_EQ(Get<QW_ListOfLevels>("List")->itemsUI.at(2).get()->levelIndex, 3);
}

TEST_F(ModeGroupTest, WithoutControllerOrModeTheGroupHidesItself) {
  ink::LogCapture log;
  QW_ModeSelectUI& badMode = MakeGroup(9);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "(mode == null"));
  EXPECT_FALSE(badMode.gameObject().activeSelf());

  // Leaving out the group's own reference is not enough, as it would then take the scene's
  // controller; the instance has to go too.
  QW_MainController::ResetInstance();
  log.Clear();
  QW_ModeSelectUI& noController = MakeGroup(0, false);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "(mc == null"));
  EXPECT_FALSE(noController.gameObject().activeSelf());
  // Runs a frame with both hidden groups in the scene, which has to pass without a controller.
  Frame();
}

TEST_F(ModeGroupTest, WithoutItsOwnReferenceTheGroupUsesTheSceneController) {
  QW_ModeSelectUI& group = MakeGroup(0, false);
  EXPECT_EQ(group.mc.get(), mc);
  EXPECT_EQ(group.mode.get(), Mode("Puzzle"));
}

// ---- small pieces ---------------------------------------------------------------------------

TEST_F(FlowTest, TheTutorialShowsOnceAndIsRemovedAfterwards) {
  ink::GameObject& tutorial = engine->CreateObject("Tutorial");
  // Starts hidden, so that Init is seen to switch it on.
  tutorial.SetActive(false);
  auto& controller =
      engine->CreateObject("TutorialController").AddComponent<QW_TutorialController>();
  controller.tutorialObj = &tutorial;
  EXPECT_FALSE(controller.isWasShown());
  controller.Init();
  EXPECT_TRUE(tutorial.activeSelf());
  ASSERT_TRUE(ink::CallMethod(controller, "SetIsWasShown", true));
  EXPECT_EQ(prefs().GetInt("QW_TutorialController_isWasShown"), 1);
  // With the flag stored, Init removes the object instead of showing it; the reference is empty
  // once the frame has run.
  controller.Init();
  Frame();
  EXPECT_FALSE(controller.tutorialObj);
  controller.Init();  // nothing left to remove
  controller.SetIsWasShown(false);
  // Clearing the flag stores a 0 and does not delete the key, which would give the default of -1
  // here.
  EXPECT_EQ(prefs().GetInt("QW_TutorialController_isWasShown", -1), 0);
}

TEST_F(FlowTest, TheSpawnerHelperCreatesAnEmptyLevelFromData) {
  auto& spawner = engine->CreateObject("Spawner").AddComponent<QW_ItemSpawnerHelper>();
  ink::LogCapture log;
  EXPECT_EQ(spawner.SpawnScene(), nullptr);
  EXPECT_TRUE(
      log.Contains(ink::LogLevel::Error, "QW_ItemSpawnerHelper: emptySceneTemplate is not set"));
  ASSERT_TRUE(ink::SetField(spawner, "emptySceneTemplate", "Flow/Puzzle/Level1"));
  ASSERT_TRUE(ink::SetField(
      spawner, "arrays", ink::Json::parse(R"([{"arrayName": "Pins", "items": ["Pieces/Pin"]}])")));
  ASSERT_EQ(spawner.arrays.size(), 1u);
  EXPECT_EQ(spawner.arrays[0].items, std::vector<std::string>{"Pieces/Pin"});
  // An unknown member, "name" instead of "arrayName", makes SetField return false, so a misspelt
  // key in the data does not pass unnoticed.
  EXPECT_FALSE(ink::SetField(spawner, "arrays", ink::Json::parse(R"([{"name": "Pins"}])")));
  ink::GameObject* scene = spawner.SpawnScene();
  ASSERT_NE(scene, nullptr);
  // The spawned level gets this name instead of the one in its template, "PuzzleLevel1".
  EXPECT_EQ(scene->name(), "Level_");
}

}  // namespace
}  // namespace inkpaw::test
