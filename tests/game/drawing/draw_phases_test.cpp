// The phases of a drawing level (drawing, then physics), the two timers that drive them, the
// end timer's expiry, the knock of a falling stroke, and Timer on its own.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/characters/character.h"
#include "platform/audio/audio.h"
#include "tests/game/drawing/draw_fixture.h"

namespace inkpaw::test {
namespace {

using DrawPhasesTest = DrawTest;
using GameOverType = QW_GameOver_GameOverType;

// Without a stroke nothing may start the countdown, so physics stays held with the clock scale and
// gravity at 0, however long the player waits.
TEST_F(DrawPhasesTest, ANeverDrawnLevelStaysInTheDrawingPhase) {
  Load();
  // Longer than both countdowns together (3 s + 10 s), so a timer started by mistake would have
  // run out by now and changed the checks below.
  Frame(600);  // 20 seconds
  EXPECT_FALSE(level->isPhysicEnable);
  EXPECT_FALSE(timerStart->isTimerActive);
  EXPECT_FALSE(timerEnd->isTimerActive);
  EXPECT_TRUE(draw->isDrawEnabled);
  EXPECT_EQ(QW_LevelDeltaTime::timeScale_st, 0);
  EXPECT_EQ(physics->gravity(), ink::Vector2(0, 0));
  EXPECT_TRUE(level->gameObject().Find("Hint")->activeSelf());
  EXPECT_EQ(mc->state, QW_MainController_State::Game);
}

TEST_F(DrawPhasesTest, TheFirstSegmentStartsTheCountdownAndItsExpiryStartsThePhysics) {
  Load();
  Press({-1, 1});
  EXPECT_FALSE(timerStart->isTimerActive) << "a press alone starts nothing";
  Drag({-0.5f, 1});
  EXPECT_TRUE(timerStart->isTimerActive);
  Drag({0, 1});
  Release();
  // at() throws when there is no stroke, so a missing one fails here instead of being read past
  // the end of the vector.
  ink::GameObject* curve = Curves().at(0);
  Frame(80);  // 2.7 s of the 3 s
  EXPECT_FALSE(level->isPhysicEnable);
  EXPECT_TRUE(game->Find("UI/StartTimer")->activeSelf());
  // About a quarter of a second is left, and the label drops the fraction instead of rounding up.
  EXPECT_EQ(game->Find("UI/StartTimer/Label")->GetComponent<ink::Label>()->text, "0");
  Frame(10);
  EXPECT_TRUE(level->isPhysicEnable);
  EXPECT_FALSE(draw->isDrawEnabled);
  EXPECT_FALSE(timerStart->isTimerActive);
  EXPECT_FALSE(game->Find("UI/StartTimer")->activeSelf()) << "an ended timer hides its display";
  EXPECT_TRUE(timerEnd->isTimerActive);
  EXPECT_FALSE(level->gameObject().Find("Hint")->activeSelf());
  Frame(10);
  EXPECT_EQ(QW_LevelDeltaTime::timeScale_st, 1);
  EXPECT_LT(curve->transform().position().y, 0.9f) << "the stroke falls";
}

// A second start refills the end timer instead of letting it run on: 60 frames take 2 s off the
// 10, and the restart puts them back at once, with no frame in between.
TEST_F(DrawPhasesTest, StartingThePhysicsAgainRestartsTheEndTimer) {
  Load();
  helper->StartPhysic();
  Frame(60);
  EXPECT_NEAR(timerEnd->curValue, 8, 1e-3);
  helper->StartPhysic();
  EXPECT_FLOAT_EQ(timerEnd->curValue, timerEnd->maxTimeValue);
}

TEST_F(DrawPhasesTest, ALevelWithoutDrawingKeepsDrawingItsUiAndTheTimersOff) {
  Load();
  Press({0, 0});
  Drag({0.5f, 0});
  // The finger is still down in the middle of a stroke here, so Init has to drop a live stroke as
  // well as the running start countdown.
  helper->Init(nullptr);
  Frame();
  EXPECT_FALSE(helper->curLevel);
  EXPECT_FALSE(draw->isDrawEnabled);
  EXPECT_FALSE(draw->allDrawUI->activeSelf());
  EXPECT_FALSE(timerStart->isTimerActive);
  EXPECT_FLOAT_EQ(timerStart->curValue, timerStart->maxTimeValue);
  EXPECT_TRUE(Curves().empty()) << "the strokes went with the reset";
  // The press made before the reset must not carry on as a stroke, and after the release a new
  // press must not begin one either.
  Drag({1, 0});
  Release();
  Press({0, 1});
  Drag({1, 1});
  EXPECT_TRUE(Curves().empty());
  EXPECT_EQ(QW_LevelDeltaTime::timeScale_st, 1) << "the clock runs";

  helper->Init(level);
  EXPECT_TRUE(draw->isDrawEnabled);
  EXPECT_TRUE(draw->allDrawUI->activeSelf());
}

TEST_F(DrawPhasesTest, TheEndTimerKillsTheHeroAndTheHerosDeathLosesTheLevel) {
  Load("Drawing/LevelWithHero");
  QW_Player* hero = QW_Player::Of(*level);
  ASSERT_TRUE(hero);
  helper->StartPhysic();
  // The 10 s are 300 frames of 1/30 s; one more leaves room for rounding in the countdown.
  Frame(301);
  EXPECT_TRUE(hero->isDeath);
  EXPECT_EQ(mc->state, QW_MainController_State::GameOver);
  EXPECT_FALSE(gameOver->isWin);
  EXPECT_EQ(gameOver->type, GameOverType::Lose_Death);
}

// This level holds no hero whose death could report the loss, yet the expiry must end it with the
// same type.
TEST_F(DrawPhasesTest, TheEndTimerWithoutAHeroStillLosesTheLevel) {
  Load();
  helper->StartPhysic();
  Frame(301);
  EXPECT_EQ(mc->state, QW_MainController_State::GameOver);
  EXPECT_EQ(gameOver->type, GameOverType::Lose_Death);
}

// The end timer running out after the level has ended (in the delay between a win and its window,
// or later) kills nobody: no death, no death sound, no vibration. (In the game scene the first
// report also stops the countdowns; this scene has no level loader to tell the level.)
TEST_F(DrawPhasesTest, TheEndTimersLateExpiryKillsNoWinner) {
  Load("Drawing/LevelWithHero");
  QW_Player* hero = QW_Player::Of(*level);
  ASSERT_TRUE(hero);
  // One second runs out about 30 frames after the start, well inside the 3 s win delay that begins
  // at frame 10.
  timerEnd->maxTimeValue = 1;
  helper->StartPhysic();
  Frame(10);
  // Cleared just before the win, so the empty check below covers only what the late expiry might
  // add.
  device->ClearVibrations();
  gameOver->GameOver(true, GameOverType::Win_Home, 3);
  Frame(31);
  EXPECT_FALSE(hero->isDeath) << "the winner lives";
  EXPECT_TRUE(device->vibrations().empty());
  EXPECT_TRUE(gameOver->isWin);
  EXPECT_EQ(gameOver->type, GameOverType::Win_Home);

  // Now the expiry comes with the level and its hero gone. An expiry without a hero normally loses
  // the level, but here the recorded win must stand.
  engine->Destroy(level->gameObject());
  Frame();
  helper->StartPhysic();
  Frame(31);
  EXPECT_FALSE(timerEnd->isTimerActive);
  EXPECT_TRUE(gameOver->isWin);
  EXPECT_EQ(gameOver->type, GameOverType::Win_Home);
  EXPECT_EQ(mc->state, QW_MainController_State::GameOver);

  helper->Init(nullptr);
  EXPECT_FALSE(timerEnd->isTimerActive) << "the next level's Init stops it";
}

TEST_F(DrawPhasesTest, AStrokeFallingFastKnocksOnceAndASlowOneNot) {
  Load();
  ink::AudioSource* knock = helper->soundCollision.get();
  ASSERT_TRUE(knock);
  Line({-1, 0}, {1, 0}, 4);          // 3 units above the ground
  // Each stroke is 2 units long, so the two use 4 of the 5 units of ink and both are drawn whole.
  Line({-1, -2.6f}, {1, -2.6f}, 4);  // just above it
  helper->StartPhysic();
  bool knocked = false;
  // Looks after each frame and stops at the first knock, since the sound could be over again by
  // the end of a fixed wait.
  for (int i = 0; i < 40 && !knocked; ++i) {
    Frame();
    knocked = knock->isPlaying();
  }
  EXPECT_TRUE(knocked) << "the high stroke lands fast";
  QW_DrawHelper::Instance()->PlaySoundCollision();
  EXPECT_TRUE(knock->isPlaying()) << "a knock does not restart itself";
}

// The slow landing on its own: in the test above, the high stroke's knock would hide one made by
// the low stroke.
TEST_F(DrawPhasesTest, ASlowlySettlingStrokeMakesNoKnock) {
  Load();
  Line({-1, -2.7f}, {1, -2.7f}, 4);  // 0.03 above the ground
  helper->StartPhysic();
  Frame(30);
  EXPECT_FALSE(helper->soundCollision->isPlaying());
}

// The component must remove only itself; its object lives on and is still queried at the end.
TEST_F(DrawPhasesTest, TheKnockCheckWithoutABodyIsReportedAndRemovesItself) {
  ink::LogCapture log;
  ink::GameObject& lone = engine->CreateObject("Lone");
  lone.AddComponent<QW_Draw_CheckCollisionForSound>();
  Frame(2);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "rb == null"));
  EXPECT_EQ(lone.GetComponent<QW_Draw_CheckCollisionForSound>(), nullptr);
}

// ---- Timer ------------------------------------------------------------------------------

class TimerTest : public GameTest {
 protected:
  // The display is a child of the timer's object, so hiding it takes the label along but leaves
  // the object that counts switched on.
  void SetUp() override {
    GameTest::SetUp();
    ink::GameObject& o = engine->CreateObject("Timer");
    display = &engine->CreateObject("Display", &o);
    label = &engine->CreateObject("Label", display).AddComponent<ink::Label>();
    timer = &o.AddComponent<Timer>();
    timer->timerUI = display;
    timer->timerLabelUI = label;
    timer->onEndTime.AddListener([this] { ++ends; });
  }
  Timer* timer = nullptr;
  ink::GameObject* display = nullptr;
  ink::Label* label = nullptr;
  int ends = 0;
};

TEST_F(TimerTest, CountsDownShowsWholeSecondsBelowTheThresholdAndEndsOnce) {
  timer->maxTimeValue = 3;
  timer->valueToShowTimerUI = 2;
  timer->TimerSetActive(true, true);
  // Nine frames take 0.3 s off the 3; the next 24 bring it to 1.9, under the threshold of 2, where
  // the label reads "1" because the fraction is cut.
  Frame(9);  // 2.7 left
  EXPECT_FALSE(display->activeSelf()) << "above the threshold";
  Frame(24);  // 1.9 left
  EXPECT_TRUE(display->activeSelf());
  EXPECT_EQ(label->text, "1");
  // Far more than the 57 or so frames left, so a timer that kept firing after its end would push
  // the count above 1.
  Frame(100);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(timer->isTimerActive);
  EXPECT_EQ(timer->curValue, 0);
  EXPECT_FALSE(display->activeSelf());
}

TEST_F(TimerTest, EdgeCases) {
  struct Case {
    const char* what;
    float max;
    float start;  // curValue after TimerSetActive(true, false); NaN: reset to max
    int framesToEnd;
  };
  const float reset = std::numeric_limits<float>::quiet_NaN();
  // The last case needs three frames, not two: the first goes into cutting 50 to 0.05, the second
  // leaves about 0.017 and the third reaches 0. A remainder of exactly 0 already counts as the
  // end, as the one-frame case shows.
  for (const Case& c : {Case{"no time", 0, reset, 1}, Case{"negative time", -2, reset, 1},
                        Case{"one frame exactly", float(kStep), reset, 1},
                        Case{"above the full time is cut to it", 0.05f, 50, 3}}) {
    SCOPED_TRACE(c.what);
    ends = 0;
    timer->maxTimeValue = c.max;
    // NaN marks "reset" and equals nothing, itself included, so it has to be tested with isnan.
    if (std::isnan(c.start)) {
      timer->TimerSetActive(true, true);
    } else {
      timer->curValue = c.start;
      timer->TimerSetActive(true, false);
    }
    Frame(c.framesToEnd - 1);
    EXPECT_EQ(ends, 0);
    Frame();
    EXPECT_EQ(ends, 1);
    // The value stops at 0 even when the last step, or a negative full time, would take it below.
    EXPECT_EQ(timer->curValue, 0);
  }
}

TEST_F(TimerTest, UnscaledTimeRunsWhileTheEngineIsPausedAndScaledTimeWaits) {
  timer->maxTimeValue = 1;
  engine->time().SetTimeScale(0);
  timer->TimerSetActive(true, true);
  Frame(40);
  EXPECT_EQ(ends, 0);
  EXPECT_FLOAT_EQ(timer->curValue, 1);
  // Switched while the timer is running: it goes on from the full second it still holds, with the
  // engine's scale still at 0.
  timer->timeType = Timer_TimeType::UnScaled;
  Frame(31);
  EXPECT_EQ(ends, 1);
}

TEST_F(TimerTest, StoppingHidesTheDisplayAndAnEndCallbackMayRestartIt) {
  timer->maxTimeValue = 0.5f;
  timer->TimerSetActive(true, true);
  Frame();
  EXPECT_TRUE(display->activeSelf());
  timer->TimerSetActive(false, false);
  EXPECT_FALSE(display->activeSelf());
  EXPECT_LT(timer->curValue, 0.5f) << "not refilled";

  // Relies on listeners running in the order they were added: the fixture's counter has already
  // made ends 1 when this one looks. The test for 1 also keeps the second end from restarting the
  // timer again.
  timer->onEndTime.AddListener([this] {
    if (ends == 1) timer->TimerSetActive(true, true);
  });
  timer->TimerSetActive(true, false);
  // Stops on the very frame of the end, so the checks below see the state the callback left. The
  // timer must not clear its active flag or value after calling its listeners, or the restart
  // would be lost.
  for (int i = 0; i < 30 && ends == 0; ++i) Frame();
  ASSERT_EQ(ends, 1);
  EXPECT_TRUE(timer->isTimerActive) << "restarted by its own end";
  EXPECT_FLOAT_EQ(timer->curValue, 0.5f);
  EXPECT_FALSE(display->activeSelf()) << "shown again from the next update on";
  Frame();
  EXPECT_TRUE(display->activeSelf());
  Frame(16);
  EXPECT_EQ(ends, 2);
}

// The flag is set after AddComponent, so it must be read on the first frame, not when the
// component is added. That same frame already counts one step, leaving 2 - kStep.
TEST_F(TimerTest, StartsOnItsFirstFrameWhenAsked) {
  ink::GameObject& o = engine->CreateObject("Auto");
  Timer& automatic = o.AddComponent<Timer>();
  automatic.maxTimeValue = 2;
  automatic.isActivateOnStart = true;
  Frame();
  EXPECT_TRUE(automatic.isTimerActive);
  EXPECT_NEAR(automatic.curValue, 2 - kStep, 1e-5);
}

}  // namespace
}  // namespace inkpaw::test
