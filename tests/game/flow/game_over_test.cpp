// Game over and the level reward: the first report of a level wins, the win and lose routines and
// their timing, the reward of both continue buttons, skipping, retrying, and the trace.

#include <gtest/gtest.h>

#include <string>

#include "platform/data/reflect.h"
#include "tests/game/flow/game_over_fixture.h"

namespace inkpaw::test {

// A level root that counts the game-over hook.
class GameOverTest_Level : public QW_Level {
  INK_COMPONENT(GameOverTest_Level, QW_Level)

 public:
  int gameOvers = 0;
  void OnGameOver() override { ++gameOvers; }
};
INK_REFLECT(GameOverTest_Level) {}

namespace {

constexpr const char* kCompletedLevel1 = "QW_LevelCompletedWithoutSkip_1";

TEST_F(EndOfLevelTest, OnlyTheFirstReportOfALevelCountsAndEveryReportIsTraced) {
  OpenTrace();
  PlayFirstLevel();
  // The hero reaches home while the bad cat touches it, in the same frame.
  gameOver->GameOver(true, GameOverType::Win_Home, 3);
  gameOver->GameOver(false, GameOverType::Lose_CollideWithBadCat, 1);
  EXPECT_EQ(mc->state, State::GameOver);
  EXPECT_TRUE(gameOver->isWin);
  EXPECT_EQ(gameOver->type, GameOverType::Win_Home);
  EXPECT_EQ(hearts->countHearts(), 3);
  Seconds(3.5);
  EXPECT_TRUE(Shown(winWindow));
  EXPECT_FALSE(Shown(loseWindow));

  const auto reports = Records("game_over");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0]["isWin"], true);
  EXPECT_EQ(reports[0]["type"], "Win_Home");
  EXPECT_EQ(reports[0]["delay"], 3.0);
  EXPECT_EQ(reports[0]["accepted"], true);
  EXPECT_EQ(reports[1]["type"], "Lose_CollideWithBadCat");
  EXPECT_EQ(reports[1]["accepted"], false);
}

TEST_F(EndOfLevelTest, ReportsOutsideAPlayedLevelAreDropped) {
  OpenTrace();
  Frame();
  ASSERT_EQ(mc->state, State::StartMenu);
  gameOver->GameOver(false, GameOverType::Lose_Death, 2);
  Seconds(3);
  EXPECT_EQ(mc->state, State::StartMenu);
  EXPECT_EQ(hearts->countHearts(), 3);
  EXPECT_FALSE(Shown(loseWindow));
  const auto reports = Records("game_over");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["accepted"], false);
}

TEST_F(EndOfLevelTest, AWinShowsTheRewardAtOnceAndTheWindowAfterTheDelay) {
  PlayFirstLevel();
  popIn->SetTweenFactor(1);
  gameOver->GameOver(true, GameOverType::Win_Home, 3);

  // At once: the labels, the tweens from their start, the level still there and unmarked.
  EXPECT_EQ(gameOver->curReward, 50);
  EXPECT_EQ(reward->text, "50");
  EXPECT_EQ(rewardX4->text, "200");
  EXPECT_TRUE(popIn->enabled());
  EXPECT_LT(popIn->tweenFactor(), 0.1f);
  EXPECT_FALSE(Object("UI/GameWindow")->activeSelf());
  EXPECT_EQ(prefs().GetInt(kCompletedLevel1, 0), 1);

  Seconds(2.9);
  EXPECT_FALSE(Shown(winWindow));
  EXPECT_EQ(LevelName(), "PuzzleLevel1");  // the home scene plays on
  EXPECT_EQ(levels->currentLevel(), 1);

  Seconds(0.2);
  EXPECT_TRUE(Shown(winWindow));
  EXPECT_EQ(levels->level.get(), nullptr);
  EXPECT_EQ(levels->currentLevel(), 2);
  EXPECT_EQ(coins->currency, 0);  // paid only by a continue button
}

TEST_F(EndOfLevelTest, TheLevelHearsItsGameOverAndAMissingLevelIsSkipped) {
  Frame();
  ink::GameObject& root = engine->CreateObject("Counting Level");
  auto& level = root.AddComponent<GameOverTest_Level>();
  levels->level = &level;
  mc->SetState(State::Game);
  gameOver->GameOver(true, GameOverType::Win_Love, 2);
  EXPECT_EQ(level.gameOvers, 1);

  levels->level = nullptr;
  mc->SetState(State::Game);
  ink::LogCapture log;
  gameOver->GameOver(false, GameOverType::Lose_Love, 2);
  EXPECT_EQ(mc->state, State::GameOver);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(EndOfLevelTest, ARealWinMarksTheLevelOfTheCurrentMode) {
  Frame();
  StartMode(1);
  ASSERT_EQ(mc->state, State::Game);
  gameOver->GameOver(true, GameOverType::Win_Love, 2);
  EXPECT_EQ(prefs().GetInt("QW_LevelCompletedWithoutSkip_1_draw", 0), 1);
  EXPECT_FALSE(prefs().HasKey(kCompletedLevel1));
}

TEST_F(EndOfLevelTest, ALossCostsAHeartShowsTheLoseWindowAfterTheDelayAndRetryRebuilds) {
  OpenTrace();
  PlayFirstLevel();
  gameOver->GameOver(false, GameOverType::Lose_Death, 2);
  EXPECT_EQ(hearts->countHearts(), 2);
  EXPECT_TRUE(hearts->isTimerEnabled);
  Seconds(1.9);
  EXPECT_FALSE(Shown(loseWindow));
  EXPECT_EQ(LevelName(), "PuzzleLevel1");
  Seconds(0.2);
  EXPECT_TRUE(Shown(loseWindow));
  EXPECT_FALSE(Shown(winWindow));
  EXPECT_EQ(levels->level.get(), nullptr);
  EXPECT_EQ(levels->currentLevel(), 1);
  EXPECT_FALSE(prefs().HasKey(kCompletedLevel1));

  gameOver->BtnReset();
  EXPECT_FALSE(Shown(loseWindow));
  EXPECT_EQ(mc->state, State::Game);
  EXPECT_EQ(LevelName(), "PuzzleLevel1");
  EXPECT_EQ(coins->currency, 0);

  const auto changes = Records("hearts");
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back()["count"], 2);
  EXPECT_EQ(changes.back()["change"], -1);
}

TEST_F(EndOfLevelTest, ALossWithNoHeartsLeftKeepsNone) {
  prefs().SetInt(QW_HeartsController::kCountHeartsKey, 0);
  OpenTrace();
  PlayFirstLevel();
  gameOver->GameOver(false, GameOverType::Lose_KeyDestroyed, 1.5f);
  EXPECT_EQ(hearts->countHearts(), 0);
  EXPECT_EQ(prefs().GetInt(QW_HeartsController::kCountHeartsKey, -1), 0);
  const auto changes = Records("hearts");
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back()["count"], 0);
  EXPECT_EQ(changes.back()["change"], 0);
}

TEST_F(EndOfLevelTest, ASkippedLevelPassesAtOnceWithoutWindowRewardOrMark) {
  PlayFirstLevel();
  gameOver->GameOver(true, GameOverType::Win_Skip, 2);
  EXPECT_EQ(mc->state, State::Game);
  EXPECT_EQ(levels->currentLevel(), 2);
  EXPECT_EQ(LevelName(), "PuzzleLevel2");
  Seconds(3);
  EXPECT_FALSE(Shown(winWindow));
  EXPECT_EQ(coins->currency, 0);
  EXPECT_EQ(gameOver->curReward, 0);
  EXPECT_FALSE(prefs().HasKey(kCompletedLevel1));
  EXPECT_EQ(hearts->countHearts(), 3);
}

// After a win, a continue button pays once pressed (the multiply-coins bonus once its video
// grants the reward); either way the next level is built and the coins arrive with the fly-in.
class ContinueTest : public EndOfLevelTest {
 protected:
  void WinAndContinue(bool video, int paid) {
    QW_TBI& multiply = MakeBonus(QW_TBI_Type::MultiplyMoney, 1);
    PlayFirstLevel();
    gameOver->GameOver(true, GameOverType::Win_Home, 3);
    Seconds(3.1);
    ASSERT_TRUE(Shown(winWindow));
    if (video) {
      videos->ready = true;
      multiply.OnClick();
      EXPECT_EQ(videos->shows, 1);
      EXPECT_TRUE(Shown(winWindow));  // nothing happens before the reward
      videos->Finish(true);
    } else {
      gameOver->BtnResume();
    }
    EXPECT_FALSE(Shown(winWindow));
    EXPECT_EQ(mc->state, State::Game);
    EXPECT_EQ(LevelName(), "PuzzleLevel2");
    EXPECT_TRUE(Object("UI/GameWindow")->activeSelf());
    Seconds(0.8);
    EXPECT_EQ(coins->currency, 0);
    Seconds(0.2);
    EXPECT_EQ(coins->currency, paid);
  }
};

TEST_F(ContinueTest, ThePlainContinuePaysFifty) {
  WinAndContinue(false, 50);
}

TEST_F(ContinueTest, TheVideoContinuePaysTwoHundred) {
  WinAndContinue(true, 200);
}

TEST_F(EndOfLevelTest, AVideoThatGrantsNothingPaysNothingThenOrLater) {
  QW_TBI& multiply = MakeBonus(QW_TBI_Type::MultiplyMoney, 1);
  QW_TBI& addHeart = MakeBonus(QW_TBI_Type::AddHeart, 2);
  PlayFirstLevel();
  gameOver->GameOver(true, GameOverType::Win_Home, 3);
  Seconds(3.1);

  // Closed early: still on the win window, nothing paid.
  videos->ready = true;
  multiply.OnClick();
  videos->Finish(false);
  EXPECT_TRUE(Shown(winWindow));
  EXPECT_EQ(mc->state, State::GameOver);

  // None ready: the request waits, once however often it is made; the plain continue pays 50.
  multiply.OnClick();
  multiply.OnClick();
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(multiply, TimeBasedItem::kVideoShownHandler),
            1u);
  gameOver->BtnResume();
  Seconds(1);
  EXPECT_EQ(coins->currency, 50);
  EXPECT_EQ(LevelName(), "PuzzleLevel2");

  // The next video asked for pays its own bonus only: a heart, no multiplied coins.
  const int heartsBefore = hearts->countHearts();
  videos->ready = true;
  addHeart.OnClick();
  videos->Finish(true);
  Seconds(1);
  EXPECT_EQ(hearts->countHearts(), heartsBefore + 1);
  EXPECT_EQ(coins->currency, 50);
  EXPECT_EQ(LevelName(), "PuzzleLevel2");
}

TEST_F(EndOfLevelTest, AfterTheModesLastLevelContinuingOpensItsLevelsListInsteadOfALevel) {
  PlayFirstLevel();
  gameOver->GameOver(true, GameOverType::Win_Home, 3);
  Seconds(3.1);
  gameOver->isNeedOpenWindowWithLevels = true;
  gameOver->BtnResume();
  EXPECT_FALSE(gameOver->isNeedOpenWindowWithLevels);
  EXPECT_EQ(mc->state, State::LevelsList);
  EXPECT_TRUE(Object("UI/List")->activeSelf());
  EXPECT_EQ(levels->level.get(), nullptr);
  EXPECT_FALSE(Shown(winWindow));
}

TEST_F(EndOfLevelTest, TheWindowsAreHiddenOnTheFirstFrame) {
  EXPECT_TRUE(Shown(winWindow));
  Frame();
  EXPECT_FALSE(Shown(winWindow));
  EXPECT_FALSE(Shown(loseWindow));
}

}  // namespace
}  // namespace inkpaw::test
