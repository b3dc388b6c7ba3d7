// The coin balance and the reward broker: loading and storing the balance, the displayed value,
// delayed coins on real time, the pending reward receivers, the payment path and the timer text.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/ui/label.h"
#include "tests/economy/economy_fixture.h"

namespace inkpaw::test {
namespace {

using Change = std::tuple<int, int, bool>;

// Base for the balance tests. Listen fills two logs, one of balance changes and one of displayed
// values, and FramesToSettle runs the display until it has caught up with the balance.
class RewardedVideoControllerTest : public EconomyTest {
 protected:
  // Records every balance change and every label value from now on.
  void Listen() {
    // The events are static, so this works before a controller exists, and a test can catch what
    // is raised while one starts. The handlers capture the fixture and must not outlive it.
    RewardedVideoController::OnCurrencyChange.Subscribe(
        [this](int value, int balance, bool achievement) {
          changes.emplace_back(value, balance, achievement);
        });
    RewardedVideoController::OnCurrencyLabelChange.Subscribe(
        [this](int shown) { labels.push_back(shown); });
  }
  // Frames until the displayed balance reaches the balance (at most `limit`).
  int FramesToSettle(RewardedVideoController& rvc, int limit = 200) {
    int frames = 0;
    // The comparison is exact on purpose: the display has to land on the balance, not just come
    // near it. The limit ends the loop if it does not, and the caller then sees the limit as the
    // frame count.
    while (rvc.ShowedCurrencyValue() != static_cast<float>(rvc.currency) && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }

  // Each entry holds the change, the balance after it and the achievement flag, in the order they
  // were raised.
  std::vector<Change> changes;
  std::vector<int> labels;
};

TEST_F(RewardedVideoControllerTest, FirstRunStartsFromTheSceneValueAndStoresIt) {
  ink::LogCapture log;
  // Subscribed before the controller is made, because the first change and label events come
  // during its start.
  Listen();
  int loads = 0;
  RewardedVideoController::OnRewardedVideoControllerLoad.Subscribe([&] { ++loads; });

  RewardedVideoController& rvc = MakeController(0);

  EXPECT_EQ(RewardedVideoController::Instance(), &rvc);
  EXPECT_EQ(rvc.currency, 0);
  EXPECT_TRUE(ink::PrefsOf(*engine).HasKey("shopcurrency"));
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt("shopcurrency", -1), 0);
  EXPECT_FALSE(log.ContainsPart("Carefully : Start Currency"));
  EXPECT_EQ(changes, (std::vector<Change>{{0, 0, false}}));
  EXPECT_EQ(labels, (std::vector<int>{0}));
  // The load event is not part of the start itself; it is raised in the first frame, so objects
  // made in the same frame can still subscribe.
  EXPECT_EQ(loads, 0);
  Frame();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(labels.size(), 1u) << "a balance at rest raises no label event";
}

TEST_F(RewardedVideoControllerTest, StoredBalanceWinsOverTheSceneStartValue) {
  ink::PrefsOf(*engine).SetInt("shopcurrency", 120);
  ink::LogCapture log;
  Listen();

  // The fields are set in the callback, before the controller starts, as values saved in a scene
  // would be. Setting them afterwards would overwrite the loaded balance.
  RewardedVideoController& rvc =
      Make<RewardedVideoController>("Rewarded Video Controller", [](RewardedVideoController& c) {
        c.currency = 500;
        c.isUnlockAllLockItems = true;
      });

  // The scene value is reported because it is not zero, even though the stored 120 is the one
  // used.
  EXPECT_TRUE(log.Contains(ink::LogLevel::Info, "Carefully : Start Currency = 500"));
  EXPECT_TRUE(log.Contains(ink::LogLevel::Info, "Carefully : All LockItems Unlocked!"));
  EXPECT_EQ(rvc.currency, 120);
  EXPECT_EQ(rvc.ShowedCurrencyValue(), 120.0f) << "no animation at start";
  EXPECT_EQ(changes, (std::vector<Change>{{120, 120, false}}));
  EXPECT_EQ(labels, (std::vector<int>{120}));
}

TEST_F(RewardedVideoControllerTest, EveryChangeIsStoredRaisedAndTraced) {
  const auto file = std::filesystem::path(::testing::TempDir()) / "economy_coins_trace.jsonl";
  // Opened before the controller is made, because the starting balance is traced too, as a change
  // of 150.
  ASSERT_TRUE(engine->trace().Open(file, [] { return 0; }));
  RewardedVideoController& rvc = MakeController(150);
  Listen();

  rvc.AddCurrency(-100, true);
  rvc.AddCurrency(25, false);

  EXPECT_EQ(rvc.currency, 75);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt("shopcurrency"), 75);
  // 150 - 100 = 50, then 50 + 25 = 75. Each event carries the balance after its own change, and
  // the achievement flag is passed on as given.
  EXPECT_EQ(changes, (std::vector<Change>{{-100, 50, true}, {25, 75, false}}));
  // Closing comes before reading, so that everything written is in the file.
  engine->trace().Close();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* record : {R"("kind":"coins","value":150,"currency":150)",
                             R"("kind":"coins","value":-100,"currency":50)",
                             R"("kind":"coins","value":25,"currency":75)"})
    EXPECT_NE(text.str().find(record), std::string::npos) << record << "\n" << text.str();
}

TEST_F(RewardedVideoControllerTest, DisplayedBalanceRunsTowardTheBalanceWithinAboutASecond) {
  struct Case {
    int start, change;
    float speedAfterChange, speedAfterFirstFrame;
    int minFrames, maxFrames;
  };
  // A frame lasts 1/30 of a second. 40 coins at 100 a second take 0.4 seconds, or 12 frames; 5000
  // at 10000 take half a second, or 15. The limits leave room for rounding by a frame. The speed
  // set by a change is its size, but at least 100, and a large gap raises it to 10000 in the next
  // frame.
  const std::vector<Case> cases = {
      {150, -100, 100, 100, 29, 31},     // 100 coins a second: one second
      {0, 40, 100, 100, 11, 13},         // small changes still move at 100 a second
      {0, 5000, 5000, 10000, 15, 16},    // the big gap switches to 10000 a second
      {3000, -2500, 2500, 10000, 7, 8},  // downwards as well
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.change));
    // Each case gets a new engine. The statics are reset first, which is why Listen is called
    // again below, and the balance is stored before the controller that loads it.
    ResetEconomyStatics();
    Open(DataRoot());
    ink::PrefsOf(*engine).SetInt("shopcurrency", c.start);
    RewardedVideoController& rvc = MakeController();
    Listen();
    // Drops the label event of the start, so the list holds just the animation.
    labels.clear();
    auto& labelObject = engine->CreateStaged("Coins");
    ink::Label& label = labelObject.AddComponent<ink::Label>();
    labelObject.AddComponent<RVC_CurrencyLabel>();
    // The label is built outside the scene and comes alive when it gets its parent. Its text is
    // checked straight after, with no frame between, so it has to fill itself on being enabled.
    labelObject.SetParent(&uiRoot->gameObject(), false);
    EXPECT_EQ(label.text, std::to_string(c.start));

    rvc.AddCurrency(c.change, false);
    EXPECT_EQ(rvc.currencyUpdateSpeed, c.speedAfterChange);
    Frame();
    EXPECT_EQ(rvc.currencyUpdateSpeed, c.speedAfterFirstFrame);
    // The 1 is the frame already run above to read the speed.
    const int frames = 1 + FramesToSettle(rvc);
    EXPECT_GE(frames, c.minFrames);
    EXPECT_LE(frames, c.maxFrames);
    EXPECT_EQ(label.text, std::to_string(c.start + c.change));
    // The label moved a little every frame, toward the balance, and never past it.
    ASSERT_EQ(static_cast<int>(labels.size()), frames);
    for (size_t i = 1; i < labels.size(); ++i) {
      // The sign makes a step toward the balance positive in both directions. An overshoot would
      // have to come back, and that would show as a negative step.
      const int step = (labels[i] - labels[i - 1]) * (c.change > 0 ? 1 : -1);
      EXPECT_GE(step, 0) << "frame " << i;
    }
    labels.clear();
    Frame(3);
    EXPECT_TRUE(labels.empty()) << "no label events at rest";
  }
}

TEST_F(RewardedVideoControllerTest, DelayedCoinsArriveOnRealTimeWhileTheGameIsPaused) {
  RewardedVideoController& rvc = MakeController(10);
  // Game time stands still, so coins or a display driven by it would not move at all.
  engine->time().SetTimeScale(0);
  Listen();

  rvc.AddCurrency_WithDelay(0.9f, 50, true);
  // 0.8 seconds is short of the 0.9 delay; the 0.2 that follow bring it to 1.0, just past it.
  Seconds(0.8);
  EXPECT_EQ(rvc.currency, 10);
  Seconds(0.2);
  EXPECT_EQ(rvc.currency, 60);
  EXPECT_EQ(changes, (std::vector<Change>{{50, 60, true}}));
  // The gap of 50 coins at 100 a second closes in half a second, so one second is enough.
  Seconds(1);
  EXPECT_EQ(rvc.ShowedCurrencyValue(), 60.0f) << "the display runs on real time too";
}

// Coins on their way to the counter are paid at once when the game goes to the background or
// quits (a phone may kill a paused game), and only once.
TEST_F(RewardedVideoControllerTest, DelayedCoinsArePaidAtOnceWhenTheGamePausesOrQuits) {
  RewardedVideoController& rvc = MakeController(10);
  Listen();
  rvc.AddCurrency_WithDelay(0.9f, 50, true);
  // Two payments wait together, with different flags, to show that they stay separate and are not
  // merged into one change of 55.
  rvc.AddCurrency_WithDelay(0.9f, 5, false);
  Seconds(0.3);
  // The call pays both in the order they were asked for, 10 + 50 = 60 and then 60 + 5 = 65, and
  // stores the result before it returns.
  rvc.OnApplicationPause(true);
  EXPECT_EQ(rvc.currency, 65);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(RewardedVideoController::kCurrencyKey), 65);
  rvc.OnApplicationPause(false);
  // 1.3 seconds after the request, so both delays would have run out by now.
  Seconds(1);
  EXPECT_EQ(rvc.currency, 65) << "not paid again when the delay ends";
  EXPECT_EQ(changes, (std::vector<Change>{{50, 60, true}, {5, 65, false}}));

  rvc.AddCurrency_WithDelay(0.9f, 7, true);
  // Quitting pays in the same way: 65 + 7 = 72 is in the prefs with no frame run in between.
  rvc.OnApplicationQuit();
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(RewardedVideoController::kCurrencyKey), 72);
}

TEST_F(RewardedVideoControllerTest, SecondsToTimeTable) {
  // Hours start above 3600, so 3600 is still 60m:00s and 3601 is 1h:00m, where the seconds are
  // dropped. Fractions are cut, not rounded: 59.9 gives 59. Below zero both parts carry the sign,
  // as -75 is -1 minute and -15 seconds. NaN counts as 0. The huge value is capped at 2147483520,
  // the largest float below 2^31, which is 596523 hours and 12 minutes.
  const std::vector<std::pair<float, std::string>> table = {
      {3600, "60m:00s"},      {3601, "1h:00m"},
      {7199.9f, "1h:59m"},    {59.9f, "0m:59s"},
      {0, "0m:00s"},          {3900, "1h:05m"},
      {247, "4m:07s"},        {36000, "10h:00m"},
      {600.5f, "10m:00s"},    {-5.5f, "0m:-05s"},
      {-75, "-1m:-15s"},      {std::numeric_limits<float>::quiet_NaN(), "0m:00s"},
      {1e12f, "596523h:12m"},
  };
  for (const auto& [seconds, text] : table)
    EXPECT_EQ(RewardedVideoController::SecondsToTime(seconds), text) << seconds;
  // In Russian the same numbers with Russian marks.
  for (auto [seconds, text] : {std::pair{247.0f, "4м:07с"}, std::pair{3900.0f, "1ч:05м"}})
    EXPECT_EQ(RewardedVideoController::SecondsToTime(seconds, true), text) << seconds;
}

// ---- pending receivers and videos ----------------------------------------------------------

class BrokerTest : public RewardedVideoControllerTest {
 protected:
  // Adds the ad service, a broker with no coins and a clip for each of its sounds. The clips are
  // needed because the tests recognise a sound by the number of voices going up.
  void SetUp() override {
    RewardedVideoControllerTest::SetUp();
    StartAds();
    rvc = &MakeController(0);
    rvc->addRewardSound = Clip("reward");
    rvc->successSound = Clip("success");
    rvc->denySound = Clip("deny");
  }
  CountingLockItem& Lock(const std::string& name, TypeOfLock type, int price = 100) {
    // Type and price are set before the item starts, so SetLockItem already sees the final type
    // when it decides whether a video handler is needed.
    return Make<CountingLockItem>(name, [&](CountingLockItem& item) {
      item.typeLock = type;
      item.price = price;
    });
  }
  CountingTimeBasedItem& Bonus(const std::string& name) {
    return Make<CountingTimeBasedItem>(name);
  }
  // Tests take this count just before an action and compare it after, since earlier sounds may
  // still be playing.
  size_t Voices() const { return audio->voiceCount(); }

  RewardedVideoController* rvc = nullptr;
};

TEST_F(BrokerTest, OnlyTheLatestAdLockedItemIsRewarded) {
  CountingLockItem& first = Lock("First", TypeOfLock::ADS);
  CountingLockItem& second = Lock("Second", TypeOfLock::ADS);
  int dialogs = 0;
  RewardedVideoController::OnRewardDialogYes.Subscribe([&] { ++dialogs; });

  rvc->SetLockItem(&first);
  // The second request has to take out the handler of the first. If both stayed registered, one
  // video would unlock two items.
  rvc->SetLockItem(&second);
  EXPECT_FALSE(AdsManager::OnRewardedVideoShown.Contains(first, "Unlock"));
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(second, "Unlock"), 1u);

  videos->ready = true;
  // Agreeing raises the dialog event once and shows the video; the unlock waits until the video
  // has finished.
  rvc->SimpleLockDialogYes();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(videos->shows, 1);
  videos->Finish(true);
  EXPECT_EQ(first.unlocks, 0);
  EXPECT_EQ(second.unlocks, 1);
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.empty());
}

// An item sold for coins is remembered as the current one, but a video must not unlock it, so
// nothing is registered for the reward. ShopLockDialogYes is its way to be unlocked.
TEST_F(BrokerTest, MoneyItemsWaitWithoutAHandler) {
  CountingLockItem& item = Lock("Skin", TypeOfLock::Money, 150);
  rvc->SetLockItem(&item);
  EXPECT_EQ(rvc->CurrentLockItem(), &item);
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.empty());
}

TEST_F(BrokerTest, ATimeBasedRequestTakesTheRewardFromAnEarlierLockRequest) {
  CountingLockItem& lock = Lock("Skin", TypeOfLock::ADS);
  CountingTimeBasedItem& bonus = Bonus("Skip");
  rvc->SetLockItem(&lock);  // asked for, but no video was ready
  // With no video ready the handler stays registered, which leaves the old request for the next
  // step to clear.
  rvc->SimpleLockDialogYes();
  ASSERT_TRUE(AdsManager::OnRewardedVideoShown.Contains(lock, "Unlock"));

  videos->ready = true;
  rvc->SetTimeBasedItem(&bonus);
  // The argument asks for the reward sound, which is registered as a second handler beside the
  // item's own.
  rvc->RewardDialogYes(true);
  EXPECT_EQ(rvc->CurrentLockItem(), nullptr);
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(bonus, "OnVideoShown"), 1u);
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.count(), 2u) << "the item and the reward sound";

  const size_t voices = Voices();
  videos->Finish(true);
  EXPECT_EQ(lock.unlocks, 0);
  EXPECT_EQ(bonus.rewards, 1);
  EXPECT_EQ(Voices(), voices + 1) << "the reward sound played";
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.empty());
}

// An early close takes the handlers out but leaves the item named as current. That name alone pays
// nothing, so the item has to be set again before the next video.
TEST_F(BrokerTest, AVideoClosedEarlyRewardsNothingAndAFreshRequestRegistersAgain) {
  CountingTimeBasedItem& bonus = Bonus("Heart");
  videos->ready = true;
  rvc->SetTimeBasedItem(&bonus);
  rvc->RewardDialogYes(false);
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.count(), 1u) << "no reward sound asked for";
  videos->Finish(false);
  EXPECT_EQ(bonus.rewards, 0);
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.empty());
  EXPECT_EQ(rvc->CurrentTimeBasedItem(), &bonus) << "still named as pending";

  videos->ready = true;
  rvc->SetTimeBasedItem(&bonus);
  rvc->RewardDialogYes(false);
  videos->Finish(true);
  // One reward in total: the closed video has neither paid nor left a second handler behind.
  EXPECT_EQ(bonus.rewards, 1);
}

TEST_F(BrokerTest, NoVideoReadyRaisesTheNotLoadedEventAndKeepsTheHandlers) {
  CountingTimeBasedItem& bonus = Bonus("Coins x4");
  int notLoaded = 0;
  RewardedVideoController::OnTryShowRewardedADSWhenIsNowLoaded.Subscribe([&] { ++notLoaded; });

  rvc->SetTimeBasedItem(&bonus);
  rvc->RewardDialogYes(true);
  rvc->SetTimeBasedItem(&bonus);
  rvc->RewardDialogYes(true);  // the player taps again

  EXPECT_EQ(notLoaded, 2);
  EXPECT_EQ(videos->shows, 0);
  // Handlers outlive a failed request, so the second tap has to replace its own and not add to
  // them. Two copies would pay twice for one video.
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(bonus, "OnVideoShown"), 1u);
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(*rvc, "PlayAddRewardSound"), 1u)
      << "one reward sound for one reward";
}

TEST_F(BrokerTest, RewardDialogWithoutATimeBasedItemAsksForNoVideo) {
  ink::LogCapture log;
  int dialogs = 0;
  RewardedVideoController::OnRewardDialogYes.Subscribe([&] { ++dialogs; });
  // A ready video rules out the other reason for showing none, so the missing item must be what
  // stops the request. It does so before the dialog event is raised.
  videos->ready = true;
  rvc->RewardDialogYes(true);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "RewardDialogYes: no time-based item is set"));
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(videos->shows, 0);
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.empty());
}

TEST_F(BrokerTest, CoinPaymentIsRefusedWhenShortAndPaysTheExactPrice) {
  CountingLockItem& item = Lock("Skin", TypeOfLock::Money, 150);
  rvc->AddCurrency(120, false);
  rvc->SetLockItem(&item);

  size_t voices = Voices();
  // 120 is short of 150, so nothing is taken and the item stays locked. It also stays current,
  // which is why the second try needs no new SetLockItem.
  rvc->ShopLockDialogYes();
  EXPECT_EQ(rvc->currency, 120);
  EXPECT_EQ(item.unlocks, 0);
  EXPECT_EQ(Voices(), voices + 1) << "the deny sound";

  rvc->AddCurrency(30, false);
  // 120 + 30 = 150: a balance equal to the price is enough, and one coin more is not affordable.
  EXPECT_TRUE(rvc->CanBuy(150));
  EXPECT_FALSE(rvc->CanBuy(151));
  voices = Voices();
  rvc->ShopLockDialogYes();
  EXPECT_EQ(rvc->currency, 0);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt("shopcurrency"), 0);
  EXPECT_EQ(item.unlocks, 1);
  EXPECT_EQ(Voices(), voices + 1) << "the success sound";
}

// The two methods are called directly, not through the event, so an empty list afterwards shows
// that each one removes its own entry by object and method name.
TEST_F(BrokerTest, OneShotSoundHandlersTakeThemselvesOutOfThePendingList) {
  AdsManager::OnRewardedVideoShown.Add(*rvc, "PlaySuccess", [this] { rvc->PlaySuccess(); });
  AdsManager::OnRewardedVideoShown.Add(*rvc, "PlayAddRewardSound",
                                       [this] { rvc->PlayAddRewardSound(); });
  rvc->PlaySuccess();
  rvc->PlayAddRewardSound();
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.empty());
}

TEST_F(BrokerTest, ADestroyedPendingItemIsForgottenQuietly) {
  CountingLockItem& lock = Lock("Skin", TypeOfLock::ADS);
  rvc->SetLockItem(&lock);
  // The destroyed item must leave neither a current item nor a handler, or the next video would
  // call into an object that is gone.
  engine->DestroyImmediate(lock.gameObject());
  EXPECT_EQ(rvc->CurrentLockItem(), nullptr);
  CountingLockItem& next = Lock("Next", TypeOfLock::ADS);
  rvc->SetLockItem(&next);
  videos->ready = true;
  rvc->SimpleLockDialogYes();
  videos->Finish(true);
  EXPECT_EQ(next.unlocks, 1);
}

TEST_F(RewardedVideoControllerTest, CurrencyLabelWritesNothingWithoutAControllerOrALabel) {
  auto& labelObject = engine->CreateStaged("Coins");
  ink::Label& label = labelObject.AddComponent<ink::Label>();
  label.text = "-";
  labelObject.AddComponent<RVC_CurrencyLabel>();
  labelObject.SetParent(&uiRoot->gameObject(), false);
  // With no controller there is no balance to show, so the text set before stays as it is.
  EXPECT_EQ(label.text, "-");
  Make<RVC_CurrencyLabel>("Bare");  // no label: nothing to write, nothing to fail

  ink::PrefsOf(*engine).SetInt("shopcurrency", 42);
  // The label was there first and follows the event raised while the controller starts, so 42
  // appears without a frame being run.
  MakeController();
  EXPECT_EQ(label.text, "42") << "the controller's first label event";
}

}  // namespace
}  // namespace inkpaw::test
