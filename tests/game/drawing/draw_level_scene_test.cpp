// Drawing in the shipped game scene (assets/scenes/Game.json) on the shipped Draw levels, as the
// player does it: the finger over the screen, the line under the finger.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/characters/character.h"
#include "game/drawing/draw_controller.h"
#include "game/drawing/draw_helper.h"
#include "game/drawing/timer.h"
#include "game/flow/game_over.h"
#include "game/flow/levels_controller.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "platform/render/camera.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {
namespace {

using State = QW_MainController_State;
using GameOverType = QW_GameOver_GameOverType;

class DrawLevelSceneTest : public GameTest {
 protected:
  void SetUp() override {
    QW_DrawController::ResetInstance();
    Open(AssetsRoot(), 540, 960);
    UseGameScene();
    mc = LoadGameScene();
    ASSERT_NE(mc, nullptr);
    Frame();
  }
  void TearDown() override {
    GameTest::TearDown();
    QW_DrawController::ResetInstance();
  }

  void Play(const std::string& level) {
    ASSERT_TRUE(mc->levelsController->PlayLevelAtPath(level));
    Frame();
    ASSERT_EQ(mc->state, State::Game);
    draw = QW_DrawController::Instance();
    ASSERT_NE(draw, nullptr);
  }
  // The screen point over world (x, y) in the play field, where the player sees it.
  ink::Vector2 Over(ink::Vector2 world) const {
    const ink::Vector3 s = ink::Camera::Main(*engine)->WorldToScreenPoint({world, 0});
    return {s.x, s.y};
  }
  // A straight line from a to b, a move each frame about 0.1 apart; false once the gray line
  // showed while the finger was down.
  bool DrawLine(ink::Vector2 a, ink::Vector2 b) {
    const int moves = static_cast<int>(std::round(glm::length(b - a) / 0.1f));
    bool gray = false;
    Down(Over(a));
    Frame();
    for (int i = 1; i <= moves; ++i) {
      Move(Over(a + (b - a) * (static_cast<float>(i) / static_cast<float>(moves))));
      Frame();
      gray = gray || draw->grayLine->activeSelf();
    }
    Up(Over(b));
    Frame();
    lastMoves = moves;
    return !gray;
  }

  QW_MainController* mc = nullptr;
  QW_DrawController* draw = nullptr;
  int lastMoves = 0;
};

// On Draw level 1, a bridge from the step to the house's ledge that passes a hair (0.02 units)
// above both ledges' corners is drawn whole, as it is 20 pixels higher: every point under the
// finger, from where it pressed to where it lifted, and the hero walks it home.
TEST_F(DrawLevelSceneTest, ALineThatGrazesALedgeKeepsEveryPointAndCarriesTheHero) {
  struct Case {
    const char* name;
    ink::Vector2 from, to;
  };
  const Case cases[] = {
      {"a hair above the corners", {-0.7f, 1.25f}, {0.9f, 0.64f}},
      {"20 px higher", {-0.7f, 1.43f}, {0.9f, 0.82f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play("Levels/Draw/Level1");
    EXPECT_TRUE(DrawLine(c.from, c.to)) << "no stretch was blocked";
    ASSERT_EQ(draw->curves.size(), 1u);
    ASSERT_EQ(draw->curPoints.size(), static_cast<size_t>(lastMoves) + 1);
    EXPECT_NEAR(glm::length(draw->curPoints.front() - c.from), 0, 1e-3);
    EXPECT_NEAR(glm::length(draw->curPoints.back() - c.to), 0, 1e-3);
    EXPECT_NEAR(draw->maxDistance - draw->curDistance, glm::length(c.to - c.from), 1e-3);
  }
  // The first bridge, walked: the hero reaches the house.
  Play("Levels/Draw/Level1");
  DrawLine(cases[0].from, cases[0].to);
  mc->drawHelper->StartPhysic();
  for (int i = 0; i < 450 && mc->state == State::Game; ++i) Frame();
  EXPECT_EQ(mc->gameOver->type, GameOverType::Win_Home);
}

// The first game-over report stops the drawing level's countdowns: the level time running out in
// the three seconds before the win window kills no winner, with no death sound or vibration.
TEST_F(DrawLevelSceneTest, TheEndTimerStopsAtTheWinAndKillsNobody) {
  Play("Levels/Draw/Level1");
  QW_DrawHelper* helper = mc->drawHelper.get();
  helper->timer_End->maxTimeValue = 1;
  helper->StartPhysic();
  Frame(5);
  QW_Player* hero = QW_Player::Of(*mc->level());
  ASSERT_NE(hero, nullptr);
  device->ClearVibrations();
  mc->gameOver->GameOver(true, GameOverType::Win_Home, 3);
  EXPECT_FALSE(helper->timer_End->isTimerActive);
  EXPECT_FALSE(helper->timer_Start->isTimerActive);
  Frame(60);
  EXPECT_FALSE(hero->isDeath);
  EXPECT_TRUE(device->vibrations().empty());
  EXPECT_EQ(mc->gameOver->type, GameOverType::Win_Home);
  Frame(40);
  EXPECT_TRUE(Active("UI Root/Win Window"));
}

}  // namespace
}  // namespace inkpaw::test
