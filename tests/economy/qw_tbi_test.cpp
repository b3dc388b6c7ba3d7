// The quick bonus buttons: a tap asks for a rewarded video, the reward of each kind, the
// cooldown that follows, a video closed early, and buttons hiding while videos are off.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/qw_tbi.h"
#include "game/flow/game_over.h"
#include "game/flow/hearts.h"
#include "game/flow/levels_controller.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "game/level/level.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/template.h"
#include "platform/ui/button.h"
#include "shell/analytics.h"
#include "tests/economy/tbi_fixture.h"
#include "tests/shell/fake_analytics.h"
#include "tests/support/trace_file.h"

namespace inkpaw::test {
namespace {

using State = QW_MainController_State;

// A bonus button as a scene has it: the button's click bound to QW_TBI.OnClick, a filled
// indicator and a timer label as children, and one scene-bound reward callback (it renames the
// label, so its run is visible).
std::string ButtonData(const std::string& type) {
  // The type goes between the two raw strings as it is, so only a plain name such as AddHeart
  // keeps the data well formed. The prefix quick and the index 1 give the key TBI_time_quick_1,
  // which the tests read back, and 3600 makes the cooldown one hour.
  return R"({
    "name": "Bonus", "position": [0, -200, 0],
    "components": [
      {"type": "UISprite", "shape": "pill", "look": "Raised", "width": 220, "height": 100},
      {"type": "Button", "onClick": [{"target": ".", "component": "QW_TBI", "method": "OnClick"}]},
      {"type": "QW_TBI", "tbiType": ")" +
         type + R"(", "ppPrefix": "quick", "itemIndex": 1,
       "timeBetweenOperations": 3600, "available": true,
       "timeIndicator": "Fill", "timerLabel": "Timer",
       "onVideoShown": [{"target": "Timer", "component": "Label", "method": "SetText",
                         "arg": "rewarded"}]}
    ],
    "children": [
      {"name": "Fill", "components": [
        {"type": "UISprite", "shape": "circle", "spriteType": "Filled",
         "fillDirection": "Radial360", "width": 80, "height": 80}]},
      {"name": "Timer", "components": [{"type": "Label", "text": "", "width": 200, "height": 40}]}
    ]})";
}

// Fixture that puts the flow objects, the ad service and the reward broker together in SetUp. A
// test then makes its button with MakeBonus and drives it through TapAndWatch; the outcome is read
// from the button, the prefs, the hearts or coins and the trace.
class QwTbiTest : public TimeBasedItemTestBase {
 protected:
  // The order matters: the trace opens before any object that may write to it, and the stored
  // heart count is in place before the hearts controller is made. The ad service and the broker
  // come last, followed by one frame.
  void SetUp() override {
    TimeBasedItemTestBase::SetUp();
    ASSERT_TRUE(trace.Open(*engine, "qw_tbi_trace"));
    engine->AddSystem<FakeAnalytics>();
    Make<Analytics>("Analytics");  // the events reach the trace through it
    game = &Spawn("Flow/Game");
    mc = game->Find("MainController")->GetComponent<QW_MainController>();
    levels = game->Find("Levels")->GetComponent<QW_LevelsController>();
    ASSERT_TRUE(mc && levels);
    game->Find("CameraFit")->GetComponent<QW_Camera>()->mainCam = camera;
    // Written before the hearts controller exists, so that it starts from two hearts. The tests
    // count from there: one reward makes three.
    ink::PrefsOf(*engine).SetInt(QW_HeartsController::kCountHeartsKey, 2);
    hearts = &Make<QW_HeartsController>("Hearts");
    gameOver = &Make<QW_GameOver>("GameOver");
    // Hearts and GameOver are made here and not found under the game object, so the main
    // controller has to be pointed at them by hand.
    mc->heartsController.Reset(hearts);
    mc->gameOver.Reset(gameOver);
    StartAds();
    // A zero balance lets a test read the coins paid straight from the currency.
    rvc = &MakeController(0);
    Frame();
  }
  void TearDown() override {
    // The trace was opened on the engine, so it is closed before the base class tears its part
    // down.
    trace.Close();
    TimeBasedItemTestBase::TearDown();
  }

  QW_TBI& MakeBonus(const std::string& type) {
    // The checks are EXPECT because ASSERT returns without a value, which a function returning a
    // reference cannot do.
    ink::DataErrors errors;
    auto data = ink::Template::Parse(ButtonData(type), "Tests/Bonus", &errors);
    EXPECT_TRUE(data && errors.empty()) << ::testing::PrintToString(errors.Texts());
    // Parented to the UI root, which is what makes the button reachable as UI Root/Bonus in
    // TapWidget.
    ink::GameObject* o = ink::Instantiate(*engine, *data, &uiRoot->gameObject());
    Frame();
    QW_TBI* bonus = o ? o->GetComponent<QW_TBI>() : nullptr;
    EXPECT_TRUE(bonus);
    return *bonus;
  }
  ink::UISprite& Fill(QW_TBI& bonus) { return *bonus.timeIndicator; }
  ink::Label& Timer(QW_TBI& bonus) { return *bonus.timerLabel; }

  // A tap on the button with a video ready, and the video finished.
  void TapAndWatch(bool rewarded) {
    // The video has to be ready before the tap, because a request with none ready shows nothing.
    videos->ready = true;
    TapWidget("UI Root/Bonus");
    // A failed ASSERT leaves only this helper; the calling test carries on with its own checks.
    ASSERT_TRUE(videos->showing) << "the tap asked for a video";
    videos->Finish(rewarded);
  }

  // The trace so far, one record a line.
  std::vector<std::string> Trace() { return trace.Lines(); }
  // Lines of `trace` containing `fragment`, by index.
  static std::vector<size_t> Find(const std::vector<std::string>& trace,
                                  const std::string& fragment) {
    // Indexes are returned instead of the lines so that a test can compare positions and so check
    // the order of records.
    std::vector<size_t> at;
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i].find(fragment) != std::string::npos) at.push_back(i);
    return at;
  }
  static std::string Event(const std::string& name) {
    // The closing quote belongs to the fragment. Without it a search for AD_Skip would also match
    // AD_Skip_1, and the counts of one in the skip test would fail.
    return R"("kind":"analytics","event":")" + name + R"(")";
  }

  // Brings the flow into a running level in mode 0. The state asked for is LoadLevel, and one
  // frame later it has to have moved on to Game by itself.
  void PlayLevel() {
    QW_Modes* modes = game->Find("Modes")->GetComponent<QW_Modes>();
    modes->SetModeIndex(0);
    mc->SetState(State::LoadLevel);
    Frame();
    ASSERT_EQ(mc->state, State::Game);
  }

  TraceFile trace;
  // Plain pointers to objects living in the engine. A test that destroys one of them, as the last
  // one does with the main controller, must not use its pointer afterwards.
  ink::GameObject* game = nullptr;
  QW_MainController* mc = nullptr;
  QW_LevelsController* levels = nullptr;
  QW_HeartsController* hearts = nullptr;
  QW_GameOver* gameOver = nullptr;
  RewardedVideoController* rvc = nullptr;
};

TEST_F(QwTbiTest, AddHeartVideoRunsTheCallbacksAddsAHeartAndStartsTheCooldown) {
  QW_TBI& bonus = MakeBonus("AddHeart");
  EXPECT_EQ(bonus.type, QW_TBI_Type::AddHeart);
  ASSERT_EQ(hearts->countHearts(), 2);
  // Minus one cannot be a heart count, so a listener that did not run is told apart from one that
  // ran too early or too late.
  int heartsWhenCallbacksRan = -1;
  bonus.onVideoShown.AddListener([&] { heartsWhenCallbacksRan = hearts->countHearts(); });
  // Moves the clock off kStart, so the stored time shows the moment of the reward and not the
  // moment the fixture was built.
  Advance(5);

  TapAndWatch(true);

  EXPECT_EQ(heartsWhenCallbacksRan, 2) << "the scene callbacks run before the reward";
  EXPECT_EQ(Timer(bonus).text, "rewarded") << "the bound callback ran";
  EXPECT_EQ(hearts->countHearts(), 3);
  EXPECT_FALSE(bonus.available);
  const auto stored =
      ink::DateTime::FromStoredString(ink::PrefsOf(*engine).GetString("TBI_time_quick_1"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, kStart.AddSeconds(5));
  // The button's handler is gone once it has paid, so a later video asked for by something else
  // cannot pay this button again.
  EXPECT_FALSE(AdsManager::OnRewardedVideoShown.Contains(bonus, "OnVideoShown"));
  EXPECT_TRUE(Find(Trace(), R"("kind":"analytics")").empty()) << "a heart logs no event";

  // 900 of 3600 seconds have passed, so the fill is 0.25, and the 2700 seconds left read as
  // 45m:00s. The fill follows the time elapsed, the label the time remaining.
  Advance(900);
  Frame();
  EXPECT_FLOAT_EQ(Fill(bonus).fillAmount(), 0.25f);
  EXPECT_EQ(Timer(bonus).text, "45m:00s");
}

TEST_F(QwTbiTest, CooldownCountsFromTheRewardEvenWhenTheButtonWasHiddenMeanwhile) {
  QW_TBI& bonus = MakeBonus("AddHeart");
  videos->ready = true;
  TapWidget("UI Root/Bonus");
  ASSERT_TRUE(videos->showing);
  // The pending reward has to reach a button that is inactive, since the handler was registered at
  // the tap.
  bonus.gameObject().SetActive(false);  // its window closed while the video played
  Advance(30);
  Frame();
  videos->Finish(true);

  const auto stored =
      ink::DateTime::FromStoredString(ink::PrefsOf(*engine).GetString("TBI_time_quick_1"));
  ASSERT_TRUE(stored);
  // The clock has moved 30 seconds or more since the tap, so a cooldown counted from the tap would
  // give an earlier time and fail.
  EXPECT_EQ(*stored, engine->clock().Now());
}

TEST_F(QwTbiTest, MultiplyMoneyVideoPaysTheMultipliedRewardAndLogsIt) {
  PlayLevel();
  // The win sets the reward of 50 that the button multiplies, so it has to come before the tap.
  gameOver->GameOver(true, QW_GameOver_GameOverType::Win_Home, 0);
  Frame(2);
  ASSERT_EQ(gameOver->curReward, 50);
  QW_TBI& bonus = MakeBonus("MultiplyMoney");

  TapAndWatch(true);
  Seconds(1);

  // The balance started at 0, so 200 is everything paid: four times the reward of 50.
  EXPECT_EQ(rvc->currency, 200);
  EXPECT_FALSE(bonus.available);
  EXPECT_EQ(Find(Trace(), Event("AD_x4Coins")).size(), 1u);
}

// A skip goes through the game over path as a win. The event with a number must carry the level
// that was left, 1, although the current level is already 2 by then.
TEST_F(QwTbiTest, SkipLevelVideoSkipsThenLogsBothEventsWithTheSkippedLevel) {
  PlayLevel();
  ASSERT_EQ(levels->currentLevel(), 1);
  QW_TBI& bonus = MakeBonus("SkipLevel");

  TapAndWatch(true);

  EXPECT_EQ(levels->currentLevel(), 2) << "the skipped level counts as passed";
  ASSERT_TRUE(levels->level);
  EXPECT_EQ(levels->level->gameObject().name(), "PuzzleLevel2");
  EXPECT_FALSE(bonus.available);
  const std::vector<std::string> trace = Trace();
  const std::vector<size_t> report = Find(trace, R"("kind":"game_over")");
  const std::vector<size_t> skip = Find(trace, Event("AD_Skip"));
  const std::vector<size_t> skipped = Find(trace, Event("AD_Skip_1"));
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(trace[report[0]].find(R"("type":"Win_Skip")"), std::string::npos) << trace[report[0]];
  ASSERT_EQ(skip.size(), 1u);
  ASSERT_EQ(skipped.size(), 1u);
  // Indexes in the trace give the order: first the game over report, then AD_Skip, then AD_Skip_1.
  EXPECT_LT(report[0], skip[0]);
  EXPECT_LT(skip[0], skipped[0]);
}

TEST_F(QwTbiTest, VideoClosedEarlyChangesNothingAndTheNextOneRewardsOnce) {
  QW_TBI& bonus = MakeBonus("AddHeart");
  const float fill = Fill(bonus).fillAmount();

  TapAndWatch(false);
  Frame();
  EXPECT_TRUE(bonus.available);
  EXPECT_FLOAT_EQ(Fill(bonus).fillAmount(), fill);
  EXPECT_EQ(Timer(bonus).text, "");
  // No use time is stored, so the early close would not start a cooldown after a restart either.
  EXPECT_FALSE(ink::PrefsOf(*engine).HasKey("TBI_time_quick_1"));
  EXPECT_EQ(hearts->countHearts(), 2);

  // Three hearts and not four: a handler left behind by the closed video would have paid a second
  // time here.
  TapAndWatch(true);
  EXPECT_EQ(hearts->countHearts(), 3);
}

TEST_F(QwTbiTest, PressDuringTheCooldownStillAsksForAVideo) {
  // The earlier use is stored before the button is made, because the button has to come up already
  // cooling down.
  StoreUse("quick", 1, 600);
  QW_TBI& bonus = MakeBonus("AddHeart");
  ASSERT_FALSE(bonus.available);

  TapAndWatch(true);
  EXPECT_EQ(videos->shows, 1);
  EXPECT_EQ(hearts->countHearts(), 3);
  Frame();
  // The first cooldown had partly run, so continuing it would show a fill above zero.
  EXPECT_FLOAT_EQ(Fill(bonus).fillAmount(), 0) << "the cooldown starts again";
}

TEST_F(QwTbiTest, WithoutABrokerThePressDoesNothing) {
  QW_TBI& bonus = MakeBonus("AddHeart");
  // The button asks for its video through the broker. With the instance gone, the press must leave
  // no handler behind, even though a video is ready.
  engine->DestroyImmediate(rvc->gameObject());
  ASSERT_EQ(RewardedVideoController::Instance(), nullptr);
  videos->ready = true;
  TapWidget("UI Root/Bonus");
  EXPECT_EQ(videos->shows, 0);
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.empty());
  EXPECT_TRUE(bonus.available);
}

TEST_F(QwTbiTest, ButtonsHideWhenEnabledWhileRewardedVideosAreOff) {
  struct Case {
    const char* what;
    bool haveFlags, isVideo, shown;
  };
  for (const Case c : {Case{"videos off", true, false, false}, Case{"videos on", true, true, true},
                       Case{"no ad flags", false, false, true}}) {
    SCOPED_TRACE(c.what);
    // Flags from the previous case must not leak into this one; the last case depends on there
    // being no instance at all.
    DisableAds_Main::ResetStatics();
    if (c.haveFlags)
      Make<DisableAds_Main>("Ad Flags", [&](DisableAds_Main& f) { f.isVideo = c.isVideo; });
    // Made after the flags, because the button looks at them when it is enabled.
    QW_TBI& bonus = MakeBonus("SkipLevel");
    EXPECT_EQ(bonus.gameObject().activeSelf(), c.shown);
    // With videos off the button switches itself off again while being enabled, so activeSelf is
    // already false when SetActive returns.
    bonus.gameObject().SetActive(true);  // shown again by a window opening
    EXPECT_EQ(bonus.gameObject().activeSelf(), c.shown);
    engine->DestroyImmediate(bonus.gameObject());
    if (DisableAds_Main* flags = DisableAds_Main::Instance())
      engine->DestroyImmediate(flags->gameObject());
  }
}

// The hearts controller is still alive here, but the heart is added through the main controller,
// so the count stays at 2. The button is used up all the same and its time is stored.
TEST_F(QwTbiTest, RewardWithoutAMainControllerStillStartsTheCooldown) {
  QW_TBI& bonus = MakeBonus("AddHeart");
  engine->DestroyImmediate(mc->gameObject());
  ASSERT_EQ(QW_MainController::Instance(), nullptr);
  TapAndWatch(true);
  EXPECT_EQ(hearts->countHearts(), 2);
  EXPECT_FALSE(bonus.available);
  EXPECT_TRUE(ink::PrefsOf(*engine).HasKey("TBI_time_quick_1"));
}

}  // namespace
}  // namespace inkpaw::test
