// The shipped game scene (assets/scenes/Game.json) and every level template of its modes: they
// load without a data error, the start menu shows, the buttons are bound to what they should
// call (the levels lists among them), and every level piece stays where the player can see it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/rewarded_video_controller.h"
#include "game/characters/character.h"
#include "game/flow/levels_controller.h"
#include "game/flow/levels_list.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "game/level/level.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/render/shape_renderer.h"
#include "platform/services/local_ad_network.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "shell/settings.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {
namespace {

using State = QW_MainController_State;

// Where the in-level top bar starts, as a fraction of the screen height from the bottom: pieces
// resting below it are not hidden by the bar.
constexpr float kTopBarViewport = 0.82f;
// How far a shape renderer's bounds reach past its shapes, to hold their drop shadows.
constexpr float kShadowReach = 0.3f;
// How far (as a fraction of the screen) a piece flush with the screen's edge may reach past it.
constexpr float kEdgeSlack = 0.01f;

class GameSceneTest : public GameTest {
 protected:
  void SetUp() override { OpenGame(kWidth, kHeight); }
  void TearDown() override {
    GameTest::TearDown();
    GameSettings::ResetStatics();
  }

  void OpenGame(int width, int height) {
    Open(AssetsRoot(), width, height);
    UseGameScene();
    mc = LoadGameScene();
    ASSERT_NE(mc, nullptr);
    ink::GameObject* cam = engine->Find("Main Camera");
    ASSERT_NE(cam, nullptr);
    camera = cam->GetComponent<ink::Camera>();
    Frame();  // the controller's first frame fits the field of view
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const ink::LogLine& line : log.lines())
      if (line.level == ink::LogLevel::Error) out.push_back(line.text);
    return out;
  }

  ink::LogCapture log;  // made before SetUp, so it sees the scene load
  QW_MainController* mc = nullptr;
};

TEST_F(GameSceneTest, LoadsCleanAndShowsTheStartMenu) {
  Frame(5);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  EXPECT_EQ(mc->state, State::StartMenu);
  EXPECT_TRUE(Active("UI Root/Start Window"));
  EXPECT_TRUE(Active("Start Menu Cat"));
  EXPECT_TRUE(Active("UI Root/Start And Game Window"));
  EXPECT_FALSE(Active("UI Root/Game Window"));
  // Each mode's button counts the mode's levels as the scene gives them.
  ASSERT_EQ(mc->modes->modes.size(), 3u);
  const char* groups[] = {"Puzzle Mode", "Draw Mode", "Pipes Mode"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string group = groups[i];
    const std::string total = "0/" + std::to_string(mc->modes->modes[i]->countLevels);
    const std::string start = "UI Root/Start Window/" + group + "/Start";
    EXPECT_EQ(Text(start + "/Level Chip/Level"), "Level 1") << group;
    EXPECT_EQ(Text(start + "/Done Chip/Completed"), total) << group;
  }
}

TEST_F(GameSceneTest, ModeButtonsStartTheirModeAndBackReturnsToTheMenu) {
  struct Case {
    const char* group;
    int modeIndex;
    const char* levelPath;
  };
  for (const Case& c :
       {Case{"Puzzle Mode", 0, "Levels/Puzzle/Level1"}, Case{"Draw Mode", 1, "Levels/Draw/Level1"},
        Case{"Pipes Mode", 2, "Levels/Pipes/Level1"}}) {
    SCOPED_TRACE(c.group);
    TapWidget(std::string("UI Root/Start Window/") + c.group + "/Start");
    ASSERT_EQ(mc->state, State::Game);
    ASSERT_NE(mc->level(), nullptr);
    EXPECT_EQ(mc->modes->curModeIndex, c.modeIndex);
    EXPECT_EQ(mc->levelsController->lastLoadedLevelPath, c.levelPath);
    EXPECT_TRUE(Active("UI Root/Game Window"));
    EXPECT_FALSE(Active("Start Menu Cat"));
    EXPECT_EQ(Text("UI Root/Game Window/Top Bar/Level Plate/Level Label"), "Level 1");
    EXPECT_TRUE(Active("UI Root/Game Window/Top Bar/Skip"));  // level 1 of 2 can be skipped

    TapWidget("UI Root/Game Window/Top Bar/Back");
    EXPECT_EQ(mc->state, State::StartMenu);
    EXPECT_EQ(mc->level(), nullptr);
    EXPECT_TRUE(Active("UI Root/Start Window"));
  }
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(GameSceneTest, EachModesListButtonOpensItsLevelsAndBackReturnsToTheMenu) {
  using ItemState = QW_ListOfLevels_ItemUI_State;
  const std::string list = "UI Root/Levels List";
  for (const auto& [group, index] : {std::pair{"Puzzle Mode", 0}, std::pair{"Draw Mode", 1}}) {
    SCOPED_TRACE(group);
    TapWidget(std::string("UI Root/Start Window/") + group + "/Levels");
    ASSERT_EQ(mc->state, State::LevelsList);
    EXPECT_EQ(mc->modes->curModeIndex, index);
    EXPECT_TRUE(Active(list));
    EXPECT_FALSE(Active("UI Root/Start Window"));
    EXPECT_FALSE(Active("UI Root/Start And Game Window"));
    const int count = mc->modes->curMode->countLevels;
    const std::string grid = list + "/Card/Scroll View/Grid/";
    // Level 1 is current: a play sign instead of its number; level 2 is locked.
    EXPECT_TRUE(Active(grid + "Tile 0/Play"));
    EXPECT_FALSE(mc->listOfLevels->itemsUI[0]->levelIndexUI->enabled());
    EXPECT_EQ(mc->listOfLevels->itemsUI[1]->state, ItemState::Closed);
    EXPECT_TRUE(Active(grid + "Tile 1/Lock"));
    EXPECT_EQ(Text(grid + "Tile 1/Number"), "2");
    if (count < 100) {
      EXPECT_FALSE(Active(grid + "Tile " + std::to_string(count)));  // no level
    }
    EXPECT_EQ(Active(list + "/Pages/Page0"), count > 100);

    TapWidget(list + "/Back");
    EXPECT_EQ(mc->state, State::StartMenu);
    EXPECT_FALSE(Active(list));
  }
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// AddMoney pays through the whole scene: the fly-in shows the amount, the coin counter stays
// until 0.9 s have passed, a coin sound plays and the phone buzzes once.
TEST_F(GameSceneTest, AddMoneyFliesTheCoinsInAndPaysThemLater) {
  Frame(2);
  device->ClearVibrations();
  RewardedVideoController* coins = RewardedVideoController::Instance();
  ASSERT_NE(coins, nullptr);
  mc->AddMoney(50);
  EXPECT_EQ(device->vibrations(), std::vector<int>{30});
  EXPECT_TRUE(Active("UI Root/RewardFlyIn"));
  EXPECT_EQ(Text("UI Root/RewardFlyIn/Amount/Text"), "+50");
  bool coinSound = false;
  for (const char* name : {"plusMoney1", "plusMoney2", "plusMoney3"}) {
    ink::GameObject* o = engine->Find(std::string("Main Controller/Sounds/") + name);
    ink::AudioSource* source = o ? o->GetComponent<ink::AudioSource>() : nullptr;
    coinSound = coinSound || (source && source->isPlaying());
  }
  EXPECT_TRUE(coinSound);
  Frame(24);  // 0.8 s
  EXPECT_EQ(coins->currency, 0);
  Frame(4);
  EXPECT_EQ(coins->currency, 50);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt("shopcurrency", -1), 50);
  Frame(40);  // the counter has run up and the fly-in has closed itself
  EXPECT_EQ(Text("UI Root/Start And Game Window/Coin Counter/Amount"), "50");
  EXPECT_FALSE(Active("UI Root/RewardFlyIn"));
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(GameSceneTest, SettingsWindowOpensTogglesAndCloses) {
  const std::string window = "UI Root/Settings";
  const std::string sound = window + "/Card/Rows/Sound/Toggle";
  TapWidget("UI Root/Start Window/Settings Button");
  ASSERT_TRUE(Active(window));
  ink::UISprite* toggle = engine->Find(sound)->GetComponent<ink::UISprite>();
  ASSERT_TRUE(toggle && toggle->sprite);
  EXPECT_EQ(toggle->sprite->path, "Textures/UI/ToggleOn");

  TapWidget(sound);
  EXPECT_FALSE(GameSettings::isSoundOn);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt("GameSettings_isSoundOn", 1), 0);
  EXPECT_EQ(toggle->sprite->path, "Textures/UI/ToggleOff");
  EXPECT_TRUE(GameSettings::isMusicOn);  // the other rows are left alone

  TapWidget(window + "/Card/Close");
  EXPECT_EQ(engine->Find(window), nullptr);  // destroyed on close, made again when opened
  TapWidget("UI Root/Start Window/Settings Button");
  ASSERT_TRUE(Active(window));
  toggle = engine->Find(sound)->GetComponent<ink::UISprite>();
  EXPECT_EQ(toggle->sprite->path, "Textures/UI/ToggleOff");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// Every piece of every level, once its loose parts have settled, lies across the screen's width,
// below the top bar and with its middle above the bottom edge (grounds reach below the screen).
class LevelViewTest : public GameSceneTest, public ::testing::WithParamInterface<ink::Vector2> {
 protected:
  void SetUp() override {
    OpenGame(static_cast<int>(GetParam().x), static_cast<int>(GetParam().y));
  }

  void ExpectInView(const ink::Renderer& r, const std::string& where) const {
    const ink::Bounds b = r.bounds();
    const ink::Vector3 flat(1, 1, 0), reach(kShadowReach, kShadowReach, 0);
    const ink::Vector3 lo = camera->WorldToViewportPoint((b.min() + reach) * flat);
    const ink::Vector3 hi = camera->WorldToViewportPoint((b.max() - reach) * flat);
    const ink::Vector3 mid = camera->WorldToViewportPoint(b.center * ink::Vector3(1, 1, 0));
    // A ground may sit flush with the screen's edge.
    EXPECT_GE(lo.x, -kEdgeSlack) << where;
    EXPECT_LE(hi.x, 1 + kEdgeSlack) << where;
    EXPECT_LE(hi.y, kTopBarViewport) << where;
    EXPECT_GE(mid.y, 0) << where;
  }
};

TEST_P(LevelViewTest, EveryLevelLoadsAndItsPiecesStayInView) {
  QW_Modes* modes = mc->modes.get();
  ASSERT_NE(modes, nullptr);
  ASSERT_EQ(modes->modes.size(), 3u);
  for (const ink::Ref<QW_Mode>& mode : modes->modes) {
    ASSERT_TRUE(mode);
    for (int n = 1; n <= mode->countLevels; ++n) {
      const std::string path = mode->levelPath + std::to_string(n);
      SCOPED_TRACE(path);
      ink::GameObject& level = Spawn(path);
      EXPECT_NE(level.GetComponent<QW_Level>(), nullptr);
      Frame(90);  // three seconds: whatever falls has landed
      // The level's pieces; the characters walk on (and may walk out, as a level lost with no
      // input does), so they are not pieces.
      for (ink::ShapeRenderer* r : level.GetComponentsInChildren<ink::ShapeRenderer>())
        if (!r->GetComponentInParent<QW_Character>()) ExpectInView(*r, r->gameObject().name());
      engine->DestroyImmediate(level);
    }
  }
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// 9:16, and a tall phone (1080 x 2340).
INSTANTIATE_TEST_SUITE_P(Screens, LevelViewTest,
                         ::testing::Values(ink::Vector2(360, 640), ink::Vector2(360, 780)),
                         [](const ::testing::TestParamInfo<ink::Vector2>& info) {
                           return std::to_string(int(info.param.x)) + "x" +
                                  std::to_string(int(info.param.y));
                         });

}  // namespace
}  // namespace inkpaw::test
