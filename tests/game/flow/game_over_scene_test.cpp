// The end of a level in the shipped game scene (assets/scenes/Game.json): the win and lose
// windows, their buttons, the heart rows and countdowns, the add-heart window, and the levels
// list after a mode's last level.
// With INK_SHOT_DIR set, the windows are saved as screenshots there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "economy/rewarded_video_controller.h"
#include "game/flow/game_over.h"
#include "game/flow/game_over_moment.h"
#include "game/flow/hearts.h"
#include "game/flow/levels_controller.h"
#include "game/flow/levels_list.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "game/level/level.h"
#include "platform/core/log.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/render/camera.h"
#include "platform/services/local_ad_network.h"
#include "platform/ui/label.h"
#include "shell/settings.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {
namespace {

using State = QW_MainController_State;
using GameOverType = QW_GameOver_GameOverType;

class GameOverSceneTest : public GameTest {
 protected:
  void SetUp() override { OpenScene("en"); }
  void OpenScene(const std::string& language) {
    QW_HeartsController::ResetStatics();
    Open(AssetsRoot(), 540, 960);
    device->SetLanguage(language);
    UseGameScene();
    mc = LoadGameScene();
    ASSERT_NE(mc, nullptr);
    ASSERT_NE(mc->gameOver.get(), nullptr);
    ASSERT_NE(mc->heartsController.get(), nullptr);
    Frame();
  }
  void TearDown() override {
    GameTest::TearDown();
    GameSettings::ResetStatics();
    QW_HeartsController::ResetStatics();
  }

  // Which of the five red hearts of a row show.
  std::vector<bool> Row(const std::string& row) const {
    std::vector<bool> shown;
    for (int i = 0; i < 5; ++i)
      shown.push_back(Active(row + "/Slot" + std::to_string(i) + "/Heart"));
    return shown;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const ink::LogLine& line : log.lines())
      if (line.level == ink::LogLevel::Error) out.push_back(line.text);
    return out;
  }
  void Shot(const std::string& name) {
    if (const char* dir = std::getenv("INK_SHOT_DIR"))
      display->SaveScreenshot(std::filesystem::path(dir) / name);
  }
  // Closes the full-screen ad a continue may have brought, once its countdown lets it close.
  void CloseAd() {
    if (!mc->isAdCovering()) return;
    Seconds(3.2);
    TapWidget("Ad Overlay/Card/Close");
    ASSERT_FALSE(mc->isAdCovering());
  }
  void PlayPuzzleLevel() {
    TapWidget("UI Root/Start Window/Puzzle Mode/Start");
    ASSERT_EQ(mc->state, State::Game);
  }

  ink::LogCapture log;
  QW_MainController* mc = nullptr;
};

constexpr const char* kWin = "UI Root/Win Window";
constexpr const char* kLose = "UI Root/Lose Window";
constexpr const char* kAddHeart = "UI Root/Add Heart Window";
constexpr const char* kTopRow = "UI Root/Start And Game Window/Hearts Counter/Row";

TEST_F(GameOverSceneTest, TheStartMenuShowsTheHeartRowAndTheCountdown) {
  EXPECT_EQ(Row(kTopRow), (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(Text("UI Root/Start And Game Window/Hearts Counter/Next Heart"), "4m:59s");
  EXPECT_FALSE(Active(kWin));
  EXPECT_FALSE(Active(kLose));
  EXPECT_FALSE(Active(kAddHeart));
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(GameOverSceneTest, ContinuingAfterAModesLastLevelOpensItsLevelsList) {
  QW_Mode* puzzle = mc->modes->GetMode(0);
  const int last = puzzle->countLevels;
  puzzle->SetCurrentLevel(last);
  PlayPuzzleLevel();
  mc->gameOver->GameOver(true, GameOverType::Win_Home, 3);
  Seconds(3.7);
  TapWidget(std::string(kWin) + "/Card/Continue");
  CloseAd();
  EXPECT_EQ(mc->state, State::LevelsList);
  EXPECT_TRUE(Active("UI Root/Levels List"));
  EXPECT_EQ(mc->level(), nullptr);
  // The last level stays the current one; every level before it is open again.
  QW_ListOfLevels* list = mc->listOfLevels.get();
  EXPECT_EQ(list->lastPassedLevel(), last);
  const QW_ListOfLevels_ItemUI* tile =
      list->itemsUI.at(static_cast<size_t>((last - 1) % 100)).get();
  EXPECT_EQ(tile->levelIndex, last);
  EXPECT_EQ(tile->state, QW_ListOfLevels_ItemUI_State::Current);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(GameOverSceneTest, AWinShowsItsWindowAndContinuePaysFiftyForTheNextLevel) {
  PlayPuzzleLevel();
  EXPECT_TRUE(Active(kTopRow));  // the row stays in the level's window
  mc->gameOver->GameOver(true, GameOverType::Win_Home, 3);
  Seconds(2.9);
  EXPECT_FALSE(Active(kWin));
  Seconds(0.8);  // the stars pop in
  ASSERT_TRUE(Active(kWin));
  EXPECT_EQ(Text(std::string(kWin) + "/Card/Reward Plate/Amount"), "50");
  EXPECT_EQ(Text(std::string(kWin) + "/Card/Video Continue/Amount"), "200");
  Shot("win_window.png");

  TapWidget(std::string(kWin) + "/Card/Continue");
  // The first continue brings an interstitial: the coins and the next level wait for its close.
  ASSERT_TRUE(mc->isAdCovering());
  Seconds(1.5);
  EXPECT_EQ(RewardedVideoController::Instance()->currency, 0);
  EXPECT_EQ(mc->levelsController->lastLoadedLevelPath, "Levels/Puzzle/Level1");
  CloseAd();
  EXPECT_FALSE(Active(kWin));
  EXPECT_EQ(mc->state, State::Game);
  EXPECT_EQ(mc->levelsController->lastLoadedLevelPath, "Levels/Puzzle/Level2");
  Seconds(1.5);
  EXPECT_EQ(RewardedVideoController::Instance()->currency, 50);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// The delay before a window is a moment: confetti, hearts and a push of the camera at a win, a
// puff and a shake at a loss; the camera is back at rest when the window shows.
TEST_F(GameOverSceneTest, TheEndOfALevelPlaysItsMomentAndLeavesTheCameraAtRest) {
  ink::Camera* camera = mc->camera->mainCam.get();
  ASSERT_NE(camera, nullptr);
  const float fov = camera->fieldOfView;
  const ink::Vector3 rest = camera->transform().position();
  struct Case {
    bool win;
    GameOverType type;
    float delay;
    const char* effect;
  };
  for (const Case& c : {Case{true, GameOverType::Win_Home, 3, "WinConfetti"},
                        Case{false, GameOverType::Lose_Death, 2, "LosePuff"}}) {
    SCOPED_TRACE(c.effect);
    if (mc->state != State::Game) PlayPuzzleLevel();
    const std::string level = mc->level()->gameObject().name();
    mc->gameOver->GameOver(c.win, c.type, c.delay);
    Seconds(0.15);
    EXPECT_TRUE(mc->gameOver->moment->isPlaying());
    EXPECT_TRUE(Active(level + "/" + c.effect));
    const bool moved = camera->fieldOfView != fov || camera->transform().position() != rest;
    EXPECT_TRUE(moved) << "the camera did not punch or shake";
    Seconds(c.delay + 0.7);
    ASSERT_TRUE(Active(c.win ? kWin : kLose));
    EXPECT_FALSE(mc->gameOver->moment->isPlaying());
    EXPECT_FLOAT_EQ(camera->fieldOfView, fov);
    EXPECT_EQ(camera->transform().position(), rest);
    TapWidget(std::string(c.win ? kWin : kLose) + (c.win ? "/Card/Continue" : "/Card/Retry"));
    CloseAd();
  }
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(GameOverSceneTest, ALossShowsTheHeartsLeftOffersAHeartAndRetries) {
  PlayPuzzleLevel();
  mc->gameOver->GameOver(false, GameOverType::Lose_Death, 2);
  Seconds(2.5);
  ASSERT_TRUE(Active(kLose));
  const std::string card = std::string(kLose) + "/Card";
  EXPECT_EQ(Row(card + "/Hearts Row"), (std::vector<bool>{true, true, false, false, false}));
  EXPECT_EQ(Text(card + "/Next Heart").rfind("Next heart in 4m:5", 0), 0u)
      << Text(card + "/Next Heart");
  Shot("lose_window.png");

  TapWidget(card + "/More Hearts");
  ASSERT_TRUE(Active(kAddHeart));
  EXPECT_EQ(Text(std::string(kAddHeart) + "/Card/Hearts"), "You have 2 of 5 hearts");
  Frame(10);
  Shot("add_heart_window.png");
  TapWidget(std::string(kAddHeart) + "/Card/Close");
  EXPECT_FALSE(Active(kAddHeart));

  TapWidget(card + "/Retry");
  EXPECT_FALSE(Active(kLose));
  EXPECT_EQ(mc->state, State::Game);
  EXPECT_EQ(mc->levelsController->lastLoadedLevelPath, "Levels/Puzzle/Level1");
  EXPECT_EQ(Row(kTopRow), (std::vector<bool>{true, true, false, false, false}));
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// With the device in Russian no label a player reaches shows a Latin letter (the game's name
// aside): the start menu, every window, a level with its top bar, and its win and lose windows.
TEST_F(GameOverSceneTest, InRussianNoLabelShowsEnglish) {
  OpenScene("ru");
  std::vector<std::string> english;
  auto look = [&](const std::string& where) {
    for (ink::Label* l : engine->FindObjectsOfType<ink::Label>()) {
      std::string text = l->text;
      for (size_t at; (at = text.find("Inkpaw")) != std::string::npos;) text.erase(at, 6);
      if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c); }))
        english.push_back(where + ": " + l->gameObject().Path() + " \"" + l->text + "\"");
    }
  };
  look("start menu");
  TapWidget("UI Root/Start Window/Settings Button");
  look("settings");
  TapWidget("UI Root/Settings/Card/Close");
  TapWidget("UI Root/Start Window/Puzzle Mode/Levels");
  ASSERT_TRUE(Active("UI Root/Levels List"));
  EXPECT_EQ(Text("UI Root/Levels List/Title"), "Уровни");
  look("levels list");
  TapWidget("UI Root/Levels List/Back");
  ASSERT_FALSE(Active("UI Root/Levels List"));
  for (const char* window : {kAddHeart, kWin, kLose}) {
    engine->Find("UI Root")->Find(std::string(window).substr(8))->SetActive(true);
    Frame();
    look(window);
    engine->Find(window)->SetActive(false);
  }
  ink::GameObject& noVideo = Spawn("Windows/NullAds");
  noVideo.SetParent(engine->Find("UI Root"), false);
  Frame();
  look("no video");
  engine->DestroyImmediate(noVideo);
  mc->AddMoney(50);
  Frame(3);
  look("reward fly-in");

  PlayPuzzleLevel();
  EXPECT_EQ(Text("UI Root/Game Window/Top Bar/Level Plate/Level Label"), "1 уровень");
  look("level");
  mc->gameOver->GameOver(true, GameOverType::Win_Home, 1);
  Seconds(2);
  ASSERT_TRUE(Active(kWin));
  look("won level");
  EXPECT_EQ(english, std::vector<std::string>{});
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// The lose window tells of the heart a loss took: "-1" and the cracked heart after a loss with
// hearts left, neither after a loss at no hearts (nothing was taken).
TEST_F(GameOverSceneTest, TheLoseWindowShowsMinusOneOnlyWhenAHeartWasTaken) {
  const std::string heart = std::string(kLose) + "/Card/Broken Heart";
  struct Case {
    int hearts;
    bool taken;
  };
  for (const Case c : {Case{1, true}, Case{0, false}, Case{2, true}}) {
    SCOPED_TRACE(c.hearts);
    mc->heartsController->SetCountHearts(c.hearts);
    if (mc->state != State::Game) PlayPuzzleLevel();
    mc->gameOver->GameOver(false, GameOverType::Lose_Death, 2);
    Seconds(2.5);
    ASSERT_TRUE(Active(kLose));
    EXPECT_EQ(Active(heart + "/Minus"), c.taken);
    EXPECT_EQ(Active(heart + "/Crack"), c.taken);
    Shot("lose_window_" + std::to_string(c.hearts) + "_hearts.png");
    // Retried without the interstitial the retry button would show over the next window.
    engine->Find(kLose)->SetActive(false);
    mc->levelsController->ResetLevel();
    ASSERT_EQ(mc->state, State::Game);
  }
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace inkpaw::test
