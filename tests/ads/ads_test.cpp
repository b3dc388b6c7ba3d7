// The ad facade and the mediation adapter against the fake ad service, on a fixed 1/30 s step.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "ads/mediation_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/settings.h"
#include "tests/support/fake_ad_service.h"

namespace inkpaw::test {
namespace {

// Runs the ad facade and the mediation adapter together in a small engine, stepped by hand, with a
// fake service at the far end. A game request goes from the facade's static functions through the
// adapter to the service, which records it; the answers come back when a test fires the service's
// callbacks. The facade's flags and handler lists are static and outlive an engine, so they are
// reset on both sides of each test. Most tests begin with StartAds, which brings the adapter past
// initialisation and then empties the call record, so the counts that follow start at zero.
const std::string kKey =
    "k_Test0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789abcdefg";

class AdsTest : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 30;

  // The settings must be in place before a facade is made, because a facade fills its empty keys
  // from them as it is added to its object. A failed assertion here makes gtest skip the test
  // body.
  void SetUp() override {
    ResetAds();
    engine = std::make_unique<ink::Engine>();
    engine->AddSystem<ink::EngineData>(*engine);
    ads = &engine->AddSystem<ink::test::FakeAdService>();
    ink::Settings& s = ink::SettingsOf(*engine);
    ASSERT_TRUE(s.Override("ads.serviceKey", kKey, nullptr));
    ASSERT_TRUE(s.Override("ads.bannerId", "b1", nullptr));
    ASSERT_TRUE(s.Override("ads.interstitialId", "i1", nullptr));
    ASSERT_TRUE(s.Override("ads.rewardedId", "r1", nullptr));
  }
  // The engine goes first, so whatever its components leave in the statics as they are destroyed
  // is cleared by the reset after it.
  void TearDown() override {
    engine.reset();
    ResetAds();
  }
  static void ResetAds() {
    AdsManager::ResetStatics();
    MediationManager::ResetInstance();
  }

  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Step(kStep);
  }
  // Rounds to whole frames: 2.9 s is 87 steps and 0.2 s is 6. A plain cast would lose a frame
  // where the division lands just under a whole number.
  void Seconds(double s) { Frame(int(std::lround(s / kStep))); }

  // The object takes ownership of the component, so the returned reference is good only while that
  // object lives; a second kept facade is gone after the next frame.
  AdsManager& MakeFacade(bool logging = true, bool keep = false) {
    ink::GameObject& o = engine->CreateObject("Ads");
    // Fields are scene data: set before the component wakes, as a scene file would.
    auto made = std::make_unique<AdsManager>();
    made->useLogging = logging;
    made->keepAcrossScenes = keep;
    return static_cast<AdsManager&>(o.AddComponent(std::move(made)));
  }
  // A facade and an adapter in the scene, the first frame run, the service initialised.
  void StartAds(bool logging = true) {
    facade = &MakeFacade(logging);
    adapter = &engine->CreateObject("Mediation").AddComponent<MediationManager>();
    // The adapter calls Initialize on its first frame, so this step has to come before the service
    // reports that it is initialised.
    Frame();
    ads->FireInitialized();
    // Drops the start-up calls, among them the first load of each format. A later LoadRewarded or
    // LoadInterstitial count therefore covers reloads alone.
    ads->ClearCalls();
  }

  // A handler under an owner object, counting its runs.
  void AddPending(ink::GameObject& owner, std::string name, int& runs) {
    // The counter is captured by reference and must outlive any run of the handler. The list is
    // static, so the registration itself stays after the test body ends, until the reset.
    AdsManager::OnRewardedVideoShown.Add(owner, std::move(name), [&runs] { ++runs; });
  }

  // The requests made of the service, without the registrations of its callbacks.
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const std::string& call : ads->calls())
      if (call != "SetCallbacks") out.push_back(call);
    return out;
  }
  // The interstitial on screen is closed and the next one has loaded (a show uses one up).
  void NextInterstitial() {
    ads->FireInterstitialHidden("i1");
    ads->FireInterstitialLoaded("i1");
  }

  // The pending handlers take no arguments, so the label and the amount do not reach them.
  void Reward() { ads->FireRewardReceived("r1", "coins", 1); }
  void Hidden() { ads->FireRewardedHidden("r1"); }

  // Belongs to the fixture and not to the engine, so it keeps its lines when a test rebuilds the
  // engine by calling TearDown and SetUp itself.
  ink::LogCapture log;
  std::unique_ptr<ink::Engine> engine;
  // These three point at objects the engine owns and dangle once it is reset; SetUp and StartAds
  // set them again.
  ink::test::FakeAdService* ads = nullptr;
  AdsManager* facade = nullptr;
  MediationManager* adapter = nullptr;
};

// ---- the handler list ----------------------------------------------------------------------

TEST_F(AdsTest, HandlerListRemovesOneRegistrationOfThatHandlerOnThatObject) {
  ink::GameObject& a = engine->CreateObject("A");
  ink::GameObject& b = engine->CreateObject("B");
  std::vector<std::string> ran;
  RewardHandlerList list;
  list.Add(a, "Unlock", [&] { ran.push_back("a.Unlock"); });
  list.Add(a, "Unlock", [&] { ran.push_back("a.Unlock"); });
  list.Add(b, "Unlock", [&] { ran.push_back("b.Unlock"); });
  list.Add(a, "Other", [&] { ran.push_back("a.Other"); });

  // A registration is identified by its object and its name together. Of the two equal ones a
  // single one goes, which leaves three of the four, and b's handler of the same name is
  // untouched.
  EXPECT_TRUE(list.Remove(a, "Unlock"));
  EXPECT_EQ(list.Count(a, "Unlock"), 1u);
  EXPECT_FALSE(list.Remove(b, "Missing"));
  EXPECT_EQ(list.count(), 3u);

  EXPECT_EQ(list.Invoke(), 3u);
  // Handlers run in the order they were added. Both "a.Unlock" entries stood ahead of "b.Unlock",
  // so this order does not tell which of the two was removed.
  EXPECT_EQ(ran, (std::vector<std::string>{"a.Unlock", "b.Unlock", "a.Other"}));
}

TEST_F(AdsTest, HandlerListSnapshotIsFixedAndDeadOwnersAreSkipped) {
  ink::GameObject& a = engine->CreateObject("A");
  ink::GameObject& gone = engine->CreateObject("Gone");
  int runs = 0;
  RewardHandlerList list;
  list.Add(a, "Run", [&] { ++runs; });
  list.Add(gone, "Run", [&] { runs += 100; });
  RewardHandlerList fixed = list.Snapshot();
  list.Add(a, "Later", [&] { runs += 10; });
  list.Remove(a, "Run");
  // Destroyed after the snapshot was taken, so the snapshot still holds this owner's handler and
  // has to notice at the time of use that the owner is dead.
  engine->DestroyImmediate(gone);

  // The snapshot took two handlers, but a dead owner's is neither counted nor run, so the 100 is
  // never added. Removing "Run" from the original list did not reach the copy.
  EXPECT_EQ(fixed.count(), 1u);
  EXPECT_EQ(fixed.Invoke(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(list.Invoke(), 1u);
  // The original list has only "Later" left to run: 1 + 10 = 11.
  EXPECT_EQ(runs, 11);
}

TEST_F(AdsTest, HandlerListRunsWhatWasRegisteredWhenInvokeBegan) {
  ink::GameObject& a = engine->CreateObject("A");
  RewardHandlerList list;
  int runs = 0;
  list.Add(a, "First", [&] {
    ++runs;
    // Empties the list while Invoke is going through it. The handler goes on to use its captures
    // on the next line, so Invoke must keep a running handler alive even after its registration is
    // gone.
    list.Clear();
    list.Add(a, "Added", [&] { runs += 10; });
  });
  list.Add(a, "Second", [&] { ++runs; });
  EXPECT_EQ(list.Invoke(), 2u);
  // "First" and "Second" add one each. Had "Added" joined the same pass the sum would be 12; it
  // waits in the list for the next Invoke.
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(list.Contains(a, "Added"));
}

// ---- creation, settings, start-up ------------------------------------------------------------

TEST_F(AdsTest, EmptyKeysComeFromTheSettingsAndSceneValuesStay) {
  ink::GameObject& o = engine->CreateObject("Ads");
  auto made = std::make_unique<AdsManager>();
  made->rewardedID = "fromScene";
  auto& f = static_cast<AdsManager&>(o.AddComponent(std::move(made)));
  // Checked without running a frame: the keys are filled in while the component is being added.
  EXPECT_EQ(f.sdkKey, kKey);
  EXPECT_EQ(f.bannerID, "b1");
  EXPECT_EQ(f.interstitialID, "i1");
  EXPECT_EQ(f.rewardedID, "fromScene");
  EXPECT_EQ(AdsManager::Instance(), &f);
}

TEST_F(AdsTest, AdapterStartsTheServiceOnItsFirstFrameAndInitialisesEveryFormat) {
  facade = &MakeFacade();
  int inits = 0;
  AdsManager::OnAdsInitEvent.Add("count", [&] { ++inits; });
  adapter = &engine->CreateObject("Mediation").AddComponent<MediationManager>();
  EXPECT_EQ(MediationManager::Instance(), adapter);
  // Adding the adapter alone sends nothing, not even the callback registration, which is why the
  // first frame matters.
  EXPECT_TRUE(ads->calls().empty());
  Frame();
  EXPECT_EQ(Requests(), (std::vector<std::string>{"SetServiceKey:" + kKey, "Initialize"}));
  EXPECT_EQ(ads->serviceKey(), kKey);
  EXPECT_FALSE(AdsManager::isInit);

  ads->FireInitialized();
  EXPECT_TRUE(AdsManager::isInit);
  EXPECT_EQ(AdsManager::adsScript(), adapter);
  EXPECT_EQ(inits, 1);
  EXPECT_TRUE(adapter->useLogging);
  // The loads and the banner follow the initialised callback, not the Initialize call; before it
  // the record held just the first two entries.
  EXPECT_EQ(Requests(),
            (std::vector<std::string>{"SetServiceKey:" + kKey, "Initialize", "LoadInterstitial:i1",
                                      "LoadRewarded:r1", "CreateBanner:b1:BottomCenter",
                                      "SetBannerBackgroundColor:b1"}));
  EXPECT_EQ(ads->bannerPosition(), ink::BannerPosition::BottomCenter);
  // Zero alpha: the banner's background is fully transparent.
  EXPECT_EQ(ads->bannerColor(), ink::Color(0, 0, 0, 0));
  EXPECT_TRUE(log.Contains(ink::LogLevel::Info, "AdsManager initialized!"));
  // The key is handed to the service but must not show up in any log line, even with logging on.
  for (const std::string& line : log.Texts()) EXPECT_EQ(line.find(kKey), std::string::npos);
}

TEST_F(AdsTest, WithoutLoggingNothingIsWritten) {
  StartAds(false);
  ads->SetRewardedReady(true);
  // From here on the calls pass through the places that would log: the availability query, the
  // show, the reward, the close and a load failure. Some of those messages are the adapter's, so
  // it has to follow the facade's useLogging flag too.
  AdsManager::IsRewardedAvailable();
  AdsManager::ShowRewarded();
  Reward();
  Hidden();
  ads->FireRewardedLoadFailed("r1", 204);
  EXPECT_TRUE(log.Texts().empty()) << ::testing::PrintToString(log.Texts());
}

TEST_F(AdsTest, SecondKeptFacadeDestroysItselfAndLeavesTheFirst) {
  AdsManager& first = MakeFacade(true, true);
  EXPECT_TRUE(first.gameObject().dontDestroyOnLoad());
  AdsManager::isInit = true;  // as if an adapter had initialised
  // The weak reference turns false once the component is destroyed, which makes it usable for the
  // check after the frame, where a plain reference would dangle.
  ink::Ref<AdsManager> second(&MakeFacade(true, true));
  Frame();
  EXPECT_FALSE(second);
  EXPECT_EQ(AdsManager::Instance(), &first);
  // The flag was set by hand above so that a duplicate which reset it on its way out would be
  // caught here.
  EXPECT_TRUE(AdsManager::isInit);

  MakeFacade(false, false);  // a scene's own facade starts uninitialised
  EXPECT_FALSE(AdsManager::isInit);
}

TEST_F(AdsTest, BeforeInitialisationNothingIsShownOrAvailable) {
  facade = &MakeFacade();
  adapter = &engine->CreateObject("Mediation").AddComponent<MediationManager>();
  Frame();
  ads->ClearCalls();
  // Both formats are made ready so that the refusals below come from the missing initialisation
  // and not from an empty service.
  ads->SetRewardedReady(true);
  ads->SetInterstitialReady(true);
  int runs = 0;
  AddPending(engine->CreateObject("Item"), "Unlock", runs);

  EXPECT_FALSE(AdsManager::IsRewardedAvailable());
  AdsManager::ShowRewarded();
  AdsManager::ShowInterstitial(false);
  AdsManager::ShowInterstitial(true);
  AdsManager::ShowBanner();
  EXPECT_TRUE(ads->calls().empty()) << ::testing::PrintToString(ads->calls());
  // A request refused before initialisation does not use up the pacing gap.
  EXPECT_TRUE(AdsManager::canShowInterstitial);
  EXPECT_TRUE(log.Texts().empty()) << ::testing::PrintToString(log.Texts());
}

// ---- interstitial pacing ---------------------------------------------------------------------

TEST_F(AdsTest, PacedInterstitialsAreAtLeastTheGapApart) {
  StartAds();
  ads->SetInterstitialReady(true);
  AdsManager::ShowInterstitial(false);
  EXPECT_EQ(ads->CallCount("ShowInterstitial:i1"), 1);
  EXPECT_TRUE(log.Contains("AdsManager ShowInterstitial!"));
  // Another ad is loaded, so the refusal at 10 s can only come from the gate.
  NextInterstitial();
  Seconds(10);
  AdsManager::ShowInterstitial(false);
  EXPECT_EQ(ads->CallCount("ShowInterstitial:i1"), 1);
  // Now 59.5 s after the first show. The refused request at 10 s must not restart the gap; if it
  // did, the gate would still be closed at 61 s.
  Seconds(49.5);
  EXPECT_FALSE(AdsManager::canShowInterstitial);
  Seconds(1.5);  // 61 s after the first
  EXPECT_TRUE(AdsManager::canShowInterstitial);
  EXPECT_TRUE(log.Contains("AdsManager Can Show Interstitial!"));
  AdsManager::ShowInterstitial(false);
  EXPECT_EQ(ads->CallCount("ShowInterstitial:i1"), 2);
}

TEST_F(AdsTest, PacedRequestWithNothingLoadedStillClosesTheGate) {
  StartAds();
  AdsManager::ShowInterstitial(false);
  EXPECT_EQ(ads->CallCount("ShowInterstitial:i1"), 0);
  // The gate closes on the request, not on a successful show: no ad was ready here, yet the next
  // paced request has to wait the full gap.
  EXPECT_FALSE(AdsManager::canShowInterstitial);
  Seconds(59.5);
  EXPECT_FALSE(AdsManager::canShowInterstitial);
  Seconds(1);
  EXPECT_TRUE(AdsManager::canShowInterstitial);
}

TEST_F(AdsTest, InstantInterstitialNeitherNeedsNorTouchesTheGate) {
  StartAds();
  ads->SetInterstitialReady(true);
  AdsManager::ShowInterstitial(true);
  EXPECT_TRUE(AdsManager::canShowInterstitial);
  NextInterstitial();
  AdsManager::ShowInterstitial(false);
  NextInterstitial();
  AdsManager::ShowInterstitial(true);
  // The third show is instant and goes through although the paced one before it closed the gate.
  EXPECT_EQ(ads->CallCount("ShowInterstitial:i1"), 3);
  EXPECT_FALSE(AdsManager::canShowInterstitial);
  EXPECT_EQ(log.Count("AdsManager ShowInterstitial! Instant!"), 2);
}

TEST_F(AdsTest, PacingGapRunsOnTheScaledClock) {
  StartAds();
  // No ad is ready, but the request closes the gate all the same, which is all this test needs.
  AdsManager::ShowInterstitial(false);
  engine->time().SetTimeScale(0);
  // With the time scale at 0 these 120 s of steps add nothing to the gap, so the 60.5 s afterwards
  // have to cover it in full.
  Seconds(120);
  EXPECT_FALSE(AdsManager::canShowInterstitial);
  engine->time().SetTimeScale(1);
  Seconds(60.5);
  EXPECT_TRUE(AdsManager::canShowInterstitial);
}

TEST_F(AdsTest, GateStaysClosedWhenTheFacadeObjectGoesFirst) {
  StartAds();
  AdsManager::ShowInterstitial(false);
  engine->Destroy(facade->gameObject());
  Seconds(120);
  // The flag is static and outlives the facade object, but the wait that would open it again goes
  // with that object.
  EXPECT_FALSE(AdsManager::canShowInterstitial);
  ads->SetInterstitialReady(true);
  AdsManager::ShowInterstitial(false);
  EXPECT_EQ(ads->CallCount("ShowInterstitial:i1"), 0);
}

// ---- rewarded videos -------------------------------------------------------------------------

TEST_F(AdsTest, RewardRunsEachPendingHandlerOnceThenTheListIsEmptied) {
  StartAds();
  ink::GameObject& item = engine->CreateObject("Item");
  int unlocks = 0, bonuses = 0, locks = 0;
  AddPending(item, "Unlock", unlocks);
  AddPending(item, "OnVideoShown", bonuses);
  AdsManager::OnRewardedVideoShown_Lock.Add(item, "CloseWindow", [&] { ++locks; });
  ads->SetRewardedReady(true);

  EXPECT_TRUE(AdsManager::IsRewardedAvailable());
  EXPECT_TRUE(log.Contains("AdsManager IsRewardedAvailable: True"));
  AdsManager::ShowRewarded();
  EXPECT_EQ(ads->CallCount("ShowRewarded:r1"), 1);
  // Showing the video hands the adapter a callback that it holds until the reward arrives. The
  // assertion is fatal because the rest of the test depends on it.
  ASSERT_TRUE(adapter->currentRewardCallback);

  Reward();
  EXPECT_EQ(unlocks, 1);
  EXPECT_EQ(bonuses, 1);
  EXPECT_FALSE(adapter->currentRewardCallback);
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.empty());
  Hidden();
  EXPECT_EQ(unlocks, 1);
  EXPECT_EQ(bonuses, 1);
  EXPECT_EQ(locks, 2);  // completion runs after the reward and again after the close
  // One reload for the whole show, although completion ran twice.
  EXPECT_EQ(ads->CallCount("LoadRewarded:r1"), 1);
  for (const char* line :
       {"AdsManager ShowRewarded!", "Rewarded ad received reward", "Rewarded ad dismissed"})
    EXPECT_TRUE(log.Contains(line)) << line;
}

TEST_F(AdsTest, HandlerAddedAfterTheShowIsNotRewardedAndIsDropped) {
  StartAds();
  ink::GameObject& item = engine->CreateObject("Item");
  int early = 0, late = 0;
  AddPending(item, "Early", early);
  ads->SetRewardedReady(true);
  AdsManager::ShowRewarded();
  // The show has already fixed which handlers this video rewards, so this one is too late for it.
  // The reward then empties the whole list, so "Late" is not carried over to the next video
  // either.
  AddPending(item, "Late", late);
  Reward();
  Hidden();
  EXPECT_EQ(early, 1);
  EXPECT_EQ(late, 0);
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.empty());
}

TEST_F(AdsTest, ClosedBeforeTheRewardGrantsNothingAndDropsThePending) {
  StartAds();
  ink::GameObject& item = engine->CreateObject("Item");
  int unlocks = 0, locks = 0;
  AddPending(item, "Unlock", unlocks);
  AdsManager::OnRewardedVideoShown_Lock.Add(item, "CloseWindow", [&] { ++locks; });
  ads->SetRewardedReady(true);
  AdsManager::ShowRewarded();
  Hidden();
  // One completion, from the close alone; a rewarded video gives two.
  EXPECT_EQ(locks, 1);
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.empty());
  EXPECT_FALSE(adapter->currentRewardCallback);
  // The close has already cleared the adapter's callback, so there is nothing left for this report
  // to run.
  Reward();  // a late reward report for the closed video
  EXPECT_EQ(unlocks, 0);
}

TEST_F(AdsTest, NothingReadyMeansNothingShownAndNothingKept) {
  StartAds();
  int runs = 0;
  AddPending(engine->CreateObject("Item"), "Unlock", runs);
  EXPECT_FALSE(AdsManager::IsRewardedAvailable());
  EXPECT_TRUE(log.Contains("AdsManager IsRewardedAvailable: False"));
  AdsManager::ShowRewarded();
  EXPECT_EQ(ads->CallCount("ShowRewarded:r1"), 0);
  // A callback kept here could be run by a later, unrelated reward report.
  EXPECT_FALSE(adapter->currentRewardCallback);
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.count(), 1u);  // still pending for the next try
}

TEST_F(AdsTest, DisplayFailureReloadsAtOnceAndKeepsTheRewardPending) {
  StartAds();
  int runs = 0, completions = 0;
  AddPending(engine->CreateObject("Item"), "Unlock", runs);
  adapter->OnRewardedAdComplete.Add("count", [&] { ++completions; });
  ads->SetRewardedReady(true);
  AdsManager::ShowRewarded();
  ads->FireRewardedDisplayFailed("r1", 7);
  EXPECT_TRUE(log.Contains("Rewarded ad failed to display with error code: 7"));
  // The reload comes without a frame being run, unlike a load failure, which waits three seconds.
  EXPECT_EQ(ads->CallCount("LoadRewarded:r1"), 1);
  // A failed display does not count as a close: the callback and the pending list stay, and
  // completion does not run.
  EXPECT_TRUE(adapter->currentRewardCallback);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(AdsManager::OnRewardedVideoShown.count(), 1u);
}

TEST_F(AdsTest, ExplicitListFormRewardsTheGivenList) {
  StartAds();
  ink::GameObject& item = engine->CreateObject("Item");
  int pending = 0, given = 0;
  AddPending(item, "Pending", pending);
  RewardHandlerList mine;
  mine.Add(item, "Mine", [&] { ++given; });
  ads->SetRewardedReady(true);
  AdsManager::ShowRewarded(mine);
  Reward();
  EXPECT_EQ(given, 1);
  EXPECT_EQ(pending, 0);
  // The shared pending list is emptied by the reward even though its handler was not run; an
  // explicit list replaces it for this video and does not save it for the next.
  EXPECT_TRUE(AdsManager::OnRewardedVideoShown.empty());
}

TEST_F(AdsTest, RewardRunIsTraced) {
  std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("inkpaw_ads_trace_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ".jsonl");
  // The clock always returns 0, so the trace does not depend on real time.
  ASSERT_TRUE(engine->trace().Open(file, [] { return int64_t(0); }));
  // Logging is off, which shows that the trace record does not depend on useLogging.
  StartAds(false);
  ink::GameObject& item = engine->CreateObject("Item");
  int a = 0, b = 0;
  AddPending(item, "A", a);
  AddPending(item, "B", b);
  ads->SetRewardedReady(true);
  AdsManager::ShowRewarded();
  Reward();
  // Closed before the file is read, so that buffered records have reached it.
  engine->trace().Close();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(file);
  EXPECT_NE(text.str().find(R"("kind":"ad_reward","handlers":2)"), std::string::npos) << text.str();
}

// ---- load failures and the banner ------------------------------------------------------------

struct RetryCase {
  // Chooses which failure the test fires and labels the case in gtest's messages.
  const char* format;
  const char* loadCall;
  const char* logLine;
};

TEST_F(AdsTest, LoadFailuresRetryEveryThreeSecondsOfGameTime) {
  const RetryCase cases[] = {
      {"rewarded", "LoadRewarded:r1", "Rewarded ad failed to load with error code: 204"},
      {"interstitial", "LoadInterstitial:i1", "Interstitial failed to load with error code: 204"},
  };
  for (const RetryCase& c : cases) {
    SCOPED_TRACE(c.format);
    // Each case gets a fresh engine and fresh statics, so a retry left waiting by the first case
    // cannot add to the second one's counts.
    TearDown();
    SetUp();
    StartAds();
    auto fail = [&] {
      if (std::string(c.format) == "rewarded")
        ads->FireRewardedLoadFailed("r1", 204);
      else
        ads->FireInterstitialLoadFailed("i1", 204);
    };
    fail();
    EXPECT_TRUE(log.Contains(c.logLine));
    Seconds(2.9);
    EXPECT_EQ(ads->CallCount(c.loadCall), 0);
    // Brings the total from 87 to 93 frames, 3.1 s after the failure, so the single retry falls
    // between the two checks.
    Seconds(0.2);
    EXPECT_EQ(ads->CallCount(c.loadCall), 1);
    // The retry failed as well, which starts a new wait of the same length: one more load after
    // another 3.1 s, two in all.
    fail();
    Seconds(3.1);
    EXPECT_EQ(ads->CallCount(c.loadCall), 2);
    log.Clear();
  }
}

TEST_F(AdsTest, InterstitialReloadsAtOnceAfterHiddenOrDisplayFailure) {
  StartAds();
  ads->FireInterstitialLoaded("i1");
  ads->FireInterstitialDisplayFailed("i1", 5);
  ads->FireInterstitialHidden("i1");
  // One reload for the display failure and one for the close; the loaded report asks for nothing.
  // No frame is run, so neither reload waits.
  EXPECT_EQ(ads->CallCount("LoadInterstitial:i1"), 2);
  for (const char* line :
       {"Interstitial loaded", "Interstitial failed to display with error code: 5",
        "Interstitial dismissed"})
    EXPECT_TRUE(log.Contains(line)) << line;
}

TEST_F(AdsTest, BannerShowsOnEachLoadAndHidesOnAFailure) {
  StartAds();
  ads->FireBannerLoaded("b1");
  ads->FireBannerLoaded("b1");
  // The second load report finds the banner already showing and makes no further call. The
  // failures below mirror this: two reports, one hide.
  EXPECT_EQ(ads->CallCount("ShowBanner:b1"), 1);
  EXPECT_TRUE(adapter->isBannerShowing);
  ads->FireBannerLoadFailed("b1", 3);
  ads->FireBannerLoadFailed("b1", 3);
  EXPECT_EQ(ads->CallCount("HideBanner:b1"), 1);
  EXPECT_FALSE(adapter->isBannerShowing);
  ads->FireBannerLoaded("b1");
  EXPECT_EQ(ads->CallCount("ShowBanner:b1"), 2);
  EXPECT_TRUE(log.Contains("Banner ad loaded! b1"));
  EXPECT_TRUE(log.Contains("Banner ad failed to load! b1|3"));
}

TEST_F(AdsTest, CallbacksAfterTheAdapterIsGoneDoNothing) {
  StartAds();
  // Copied before the adapter is destroyed, because the adapter clears the service's own set as it
  // goes.
  ink::AdCallbacks kept = ads->callbacks();  // a service that still holds the old handlers
  engine->DestroyImmediate(adapter->gameObject());
  EXPECT_FALSE(ads->callbacks().rewardedHidden);  // the adapter left the service
  kept.rewardedHidden("r1");
  kept.rewardedLoadFailed("r1", 1);
  // Longer than the three-second retry wait, so a retry started by the failure above would have
  // shown up by now.
  Seconds(4);
  EXPECT_EQ(ads->CallCount("LoadRewarded:r1"), 0);
  EXPECT_FALSE(AdsManager::IsRewardedAvailable());
}

}  // namespace
}  // namespace inkpaw::test
