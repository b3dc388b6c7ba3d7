// Hearts: the stored count and countdown, regeneration while playing, the catch-up on the time
// away (at start and on returning to the foreground), the add-heart window, and the two views.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/reflect.h"
#include "tests/game/flow/game_over_fixture.h"

namespace inkpaw::test {

// A view that counts its updates.
class HeartsTest_CountingView : public QW_HeartsInfoValue {
  INK_COMPONENT(HeartsTest_CountingView, QW_HeartsInfoValue)

 public:
  int updates = 0;
  void UpdateValue() override { ++updates; }
};
INK_REFLECT(HeartsTest_CountingView) {}

namespace {

using Hearts = QW_HeartsController;

class HeartsTest : public EndOfLevelTest {
 protected:
  // What a previous run left in the store: the count, the countdown and the moment it was left.
  void Left(int count, float timer, double secondsAgo) {
    prefs().SetInt(Hearts::kCountHeartsKey, count);
    prefs().SetFloat(Hearts::kCurrentTimerKey, timer);
    prefs().SetString(hearts->offlineTimerPrefKey,
                      kStartMoment.AddSeconds(-secondsAgo).ToStoredString());
  }
};

TEST_F(HeartsTest, TheFirstStartHasThreeHeartsAndACountdownFromThreeHundred) {
  int countEvents = 0;
  std::vector<int> counts;
  Hearts::OnChangeCountHearts_Static.Subscribe([&] { ++countEvents; });
  Hearts::OnChangeCountHearts_Static2.Subscribe([&](int c) { counts.push_back(c); });
  std::vector<float> periods;
  Hearts::OnChangeTimer_Static2.Subscribe([&](float, float period) { periods.push_back(period); });
  Frame();
  EXPECT_EQ(hearts->countHearts(), 3);
  EXPECT_TRUE(hearts->isTimerEnabled);
  EXPECT_EQ(countEvents, 1);
  EXPECT_EQ(counts, std::vector<int>{3});
  EXPECT_EQ(prefs().GetInt(Hearts::kCountHeartsKey, -1), 3);
  ASSERT_FALSE(periods.empty());
  EXPECT_EQ(periods.back(), 300);
  Seconds(10);
  EXPECT_NEAR(hearts->currentTimer(), 290, 0.1);
  EXPECT_NEAR(prefs().GetFloat(Hearts::kCurrentTimerKey, 0), 290, 0.1);
}

// The count, countdown and time away of the last run, and what the first frame makes of them.
TEST_F(HeartsTest, TheFirstFrameCatchesUpOnTheTimeAway) {
  struct Case {
    int count;
    float timer;
    double away;
    int expectedCount;
    float expectedTimer;
    bool running;
  };
  const std::vector<Case> cases = {
      {2, 300, 1000, 5, 300, false},  // -700: three hearts earned, clamped at five, parked
      {1, 300, 1000, 4, 200, true},   // -700 + 900: the part of the period spent still counts
      {3, 300, 100, 3, 200, true},    // no heart; the countdown goes on from 200
      {5, 300, 1000, 5, 300, false},  // a full row stays parked
      {1, 300, 600, 2, 0, true},      // exactly one period: the next heart is due at once
      {3, 120, -100, 3, 220, true},   // the clock went back: the countdown grows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.count << " hearts, " << c.timer << " s left, away " << c.away << " s");
    prefs().DeleteAll();
    Left(c.count, c.timer, c.away);
    hearts->Start();
    EXPECT_EQ(hearts->countHearts(), c.expectedCount);
    EXPECT_NEAR(hearts->currentTimer(), c.expectedTimer, 0.01);
    EXPECT_EQ(hearts->isTimerEnabled, c.running);
    EXPECT_EQ(hearts->currentDate, kStartMoment);
    EXPECT_EQ(hearts->oldDate, kStartMoment.AddSeconds(-c.away));
  }
}

// Two whole periods away (300 s left, then 600 s and the first frame's step): two hearts, and the
// countdown runs on from the start of the third period.
TEST_F(HeartsTest, WholePeriodsAwayGiveOneHeartEach) {
  Left(1, 300, 600);
  Frame();
  EXPECT_EQ(hearts->countHearts(), 3);
  EXPECT_NEAR(hearts->currentTimer(), 300, 0.1);
  EXPECT_TRUE(hearts->isTimerEnabled);
}

TEST_F(HeartsTest, HeartsComeBackOneAPeriodWhilePlayingUntilTheRowIsFull) {
  hearts->timeToPlusHeart = 2;
  Left(3, 2, 0);
  Frame();
  Seconds(1.9);
  EXPECT_EQ(hearts->countHearts(), 3);
  Seconds(0.2);
  EXPECT_EQ(hearts->countHearts(), 4);
  EXPECT_GT(hearts->currentTimer(), 1.8f);
  Seconds(2);
  EXPECT_EQ(hearts->countHearts(), 5);
  EXPECT_FALSE(hearts->isTimerEnabled);
  Seconds(10);
  EXPECT_EQ(hearts->countHearts(), 5);
  EXPECT_EQ(hearts->currentTimer(), 2);
}

TEST_F(HeartsTest, ALevelLostWithAFullRowStartsTheCountdownAtThreeHundred) {
  Left(2, 300, 1000);
  PlayFirstLevel();
  ASSERT_EQ(hearts->countHearts(), 5);
  gameOver->GameOver(false, GameOverType::Lose_Death, 2);
  EXPECT_EQ(hearts->countHearts(), 4);
  EXPECT_TRUE(hearts->isTimerEnabled);
  EXPECT_NEAR(hearts->currentTimer(), 300, 0.01);
  Seconds(1);
  EXPECT_NEAR(hearts->currentTimer(), 299, 0.1);
}

TEST_F(HeartsTest, LeavingStoresTheMomentAndComingBackCatchesUp) {
  Left(1, 300, 0);
  Frame();
  ink::LogCapture log;
  engine->Pause(true);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Info, "Pause"));
  const ink::DateTime left = engine->clock().Now();
  EXPECT_EQ(prefs().GetString(hearts->offlineTimerPrefKey), left.ToStoredString());

  engine->clock().Advance(1000);
  const float before = hearts->currentTimer();
  engine->Pause(false);
  EXPECT_EQ(hearts->countHearts(), 4);  // 1 + ceil((1000 - before) / 300)
  EXPECT_NEAR(hearts->currentTimer(), before - 1000 + 900, 0.01);
  EXPECT_EQ(hearts->oldDate, left);

  engine->clock().Advance(50);
  engine->Quit();
  EXPECT_EQ(prefs().GetString(hearts->offlineTimerPrefKey), engine->clock().Now().ToStoredString());
}

// A device clock turned back (a start a day before the last one) makes the time away negative;
// the countdown grows by it, but never past one period, at the first frame and on coming back.
TEST_F(HeartsTest, AClockTurnedBackNeverMakesTheCountdownLongerThanOnePeriod) {
  Left(3, 250, -24 * 3600.0);
  Frame();
  EXPECT_EQ(hearts->countHearts(), 3);
  EXPECT_LE(hearts->currentTimer(), hearts->timeToPlusHeart);
  EXPECT_GT(hearts->currentTimer(), hearts->timeToPlusHeart - 1);
  ASSERT_TRUE(hearts->isTimerEnabled);

  Seconds(1);
  engine->Pause(true);
  engine->clock().Advance(-3600);
  engine->Pause(false);
  EXPECT_FLOAT_EQ(hearts->currentTimer(), hearts->timeToPlusHeart);
  EXPECT_EQ(RewardedVideoController::SecondsToTime(hearts->currentTimer()), "5m:00s");
}

TEST_F(HeartsTest, AnUnreadableStoredMomentCountsNoTimeAwayAndSaysWhy) {
  Left(2, 300, 0);
  prefs().SetString(hearts->offlineTimerPrefKey, "yesterday");
  ink::LogCapture log;
  Frame();
  EXPECT_TRUE(log.ContainsPart("QW_HeartsController_OfflineTimeValue"));
  EXPECT_EQ(hearts->countHearts(), 2);
  EXPECT_NEAR(hearts->currentTimer(), 300, 0.1);
}

TEST_F(HeartsTest, TheAddHeartWindowOpensAndAddingAHeartClosesIt) {
  Frame();
  hearts->AddHeartWindow_Open();
  EXPECT_TRUE(addHeartWindow->activeSelf());
  hearts->AddHearts(1);
  EXPECT_EQ(hearts->countHearts(), 4);
  EXPECT_FALSE(addHeartWindow->activeSelf());
  hearts->AddHearts(5);
  EXPECT_EQ(hearts->countHearts(), 5);
  EXPECT_FALSE(hearts->isTimerEnabled);
}

TEST_F(HeartsTest, TheWindowsVideoButtonAddsAHeartOnlyWhenTheVideoGrantsIt) {
  QW_TBI& addHeart = MakeBonus(QW_TBI_Type::AddHeart, 1);
  Frame();
  hearts->AddHeartWindow_Open();
  videos->ready = true;
  addHeart.OnClick();
  videos->Finish(false);  // closed early
  EXPECT_EQ(hearts->countHearts(), 3);
  EXPECT_TRUE(addHeartWindow->activeSelf());

  videos->ready = true;
  addHeart.OnClick();
  videos->Finish(true);
  EXPECT_EQ(hearts->countHearts(), 4);
  EXPECT_FALSE(addHeartWindow->activeSelf());
}

// ---- views ------------------------------------------------------------------------------------

class HeartViewsTest : public HeartsTest {
 protected:
  QW_HeartsInfoValue_HeartsGrid& MakeGrid() {
    auto& grid = engine->CreateObject("Heart Row").AddComponent<QW_HeartsInfoValue_HeartsGrid>();
    for (int i = 0; i < 5; ++i) icons.push_back(&engine->CreateObject("Heart" + std::to_string(i)));
    grid.hearts = {icons[0], icons[1], ink::Ref<ink::GameObject>(), icons[2], icons[3], icons[4]};
    return grid;
  }
  std::vector<bool> IconsShown() const {
    std::vector<bool> shown;
    for (ink::GameObject* icon : icons) shown.push_back(icon->activeSelf());
    return shown;
  }
  std::vector<ink::GameObject*> icons;
};

TEST_F(HeartViewsTest, TheRowShowsOneIconPerHeartAndFollowsChanges) {
  MakeGrid();  // the empty entry is skipped, so the fifth slot holds icon 3
  prefs().SetInt(Hearts::kCountHeartsKey, 2);
  Frame();
  EXPECT_EQ(IconsShown(), (std::vector<bool>{true, true, false, false, false}));
  hearts->AddHearts(2);
  EXPECT_EQ(IconsShown(), (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(HeartViewsTest, ARowShownAgainShowsTheChangesMadeWhileItWasHidden) {
  auto& grid = MakeGrid();
  Frame();
  grid.gameObject().SetActive(false);  // a window closed while a level is lost
  hearts->AddHearts(-2);
  EXPECT_EQ(IconsShown(), (std::vector<bool>{true, true, false, false, false}));  // not followed
  grid.gameObject().SetActive(true);
  EXPECT_EQ(IconsShown(), (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(HeartViewsTest, LabelsShowTheCountOrTheCountdownBetweenPrefixAndPostfix) {
  ink::GameObject& o = engine->CreateObject("Count");
  auto& own = o.AddComponent<ink::Label>();
  auto& count = o.AddComponent<QW_HeartsInfoValue_Label>();
  count.prefix = "x";
  auto& timer = engine->CreateObject("Timer").AddComponent<QW_HeartsInfoValue_Label>();
  auto& timerText = engine->CreateObject("Timer Text").AddComponent<ink::Label>();
  timer.label = &timerText;
  timer.type = QW_HeartsInfoValue_Type::Timer;
  timer.postfix = " left";
  Frame();
  EXPECT_EQ(own.text, "x3");
  EXPECT_EQ(timerText.text, "4m:59s left");  // the first frame's step is counted off already
  Seconds(60);
  EXPECT_EQ(timerText.text, "3m:59s left");
}

// With a named text the count takes its plural form and the countdown its language.
TEST_F(HeartViewsTest, LabelsWithANamedTextSpeakTheDevicesLanguage) {
  auto& texts = engine->CreateObject("Texts").AddComponent<LanguageTexts>();
  texts.texts = {{"Hearts", "You have {0} of {1} hearts",
                  "У тебя {0} сердце из {1}|У тебя {0} сердца из {1}|У тебя {0} сердец из {1}"},
                 {"Next", "Next heart in {0}", "Новое сердце через {0}"}};
  device->SetLanguage("ru");
  ink::GameObject& o = engine->CreateObject("Count");
  auto& own = o.AddComponent<ink::Label>();
  o.AddComponent<QW_HeartsInfoValue_Label>().languageText = "Hearts";
  ink::GameObject& t = engine->CreateObject("Timer");
  auto& timerText = t.AddComponent<ink::Label>();
  auto& timer = t.AddComponent<QW_HeartsInfoValue_Label>();
  timer.type = QW_HeartsInfoValue_Type::Timer;
  timer.languageText = "Next";
  Frame();
  EXPECT_EQ(timerText.text, "Новое сердце через 4м:59с");
  for (auto [add, text] :
       {std::pair{0, "У тебя 3 сердца из 5"}, std::pair{-2, "У тебя 1 сердце из 5"},
        std::pair{-1, "У тебя 0 сердец из 5"}, std::pair{5, "У тебя 5 сердец из 5"}}) {
    hearts->AddHearts(add);
    EXPECT_EQ(own.text, text);
  }
  device->SetLanguage("en");
  hearts->AddHearts(-4);
  EXPECT_EQ(own.text, "You have 1 of 5 hearts");
  LanguageTexts::ResetInstance();
}

TEST_F(HeartViewsTest, AViewEnabledAgainUpdatesOncePerChange) {
  auto& view = engine->CreateObject("View").AddComponent<HeartsTest_CountingView>();
  hearts->timeToPlusHeart = 1000;
  prefs().SetInt(Hearts::kCountHeartsKey, 5);  // a parked countdown raises nothing per frame
  Frame();
  view.SetEnabled(false);
  view.SetEnabled(true);
  const int before = view.updates;
  hearts->AddHearts(-1);  // one count write, and the countdown left as it is
  EXPECT_EQ(view.updates - before, 1);
  view.SetEnabled(false);
  hearts->AddHearts(-1);
  EXPECT_EQ(view.updates - before, 1);
}

TEST_F(HeartViewsTest, ViewsWithoutWhatTheyNeedSayWhatIsMissing) {
  auto& grid = MakeGrid();
  grid.type = QW_HeartsInfoValue_Type::Timer;
  auto& bare = engine->CreateObject("Bare Label").AddComponent<QW_HeartsInfoValue_Label>();
  ink::LogCapture log;
  Frame();
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "Wrong Type"));
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "label == null Bare Label"));
  EXPECT_EQ(IconsShown(), std::vector<bool>(5, true));

  QW_MainController::ResetInstance();
  bare.mc = nullptr;
  bare.UpdateValue();
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "mc == null"));
}

}  // namespace
}  // namespace inkpaw::test
