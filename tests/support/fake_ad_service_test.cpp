// The fake ad service: it records what is asked, answers readiness as set, uses up what it shows
// and runs a callback only when the test fires it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "tests/support/fake_ad_service.h"

namespace ink::test {
namespace {

TEST(FakeAdServiceTest, RecordsRequestsAndFiresCallbacksOnDemand) {
  Engine engine;
  FakeAdService& fake = engine.AddSystem<FakeAdService>();
  // The lookup by interface must give this very object, or code that asks the engine for the
  // service would miss the fake.
  ASSERT_EQ(engine.GetSystem<AdMediationService>(), &fake);
  std::vector<std::string> heard;
  AdCallbacks c;
  c.initialized = [&] { heard.push_back("initialized"); };
  c.rewardReceived = [&](const std::string& unit, const std::string& label, int amount) {
    heard.push_back("reward:" + unit + ":" + label + ":" + std::to_string(amount));
  };
  c.rewardedHidden = [&](const std::string& unit) {
    heard.push_back("hidden:" + unit);
    // Recorded like any other call, which puts the second "SetCallbacks" in the expected log,
    // between the shows and the banner.
    fake.SetCallbacks({});  // replacing the set from inside a handler is safe
  };
  fake.SetCallbacks(c);
  fake.SetServiceKey("key");
  fake.Initialize();
  EXPECT_FALSE(fake.isInitialized());
  fake.FireInitialized();
  EXPECT_TRUE(fake.isInitialized());

  fake.LoadRewarded("unitR");
  EXPECT_FALSE(fake.IsRewardedReady("unitR"));
  // Shown before any load: logged but refused, so the log ends up with two shows for one ad.
  fake.ShowRewarded("unitR");
  EXPECT_FALSE(fake.isShowingFullScreen()) << "nothing ready: nothing shown";
  fake.FireRewardedLoaded("unitR");
  EXPECT_TRUE(fake.IsRewardedReady("unitR"));
  fake.ShowRewarded("unitR");
  EXPECT_FALSE(fake.IsRewardedReady("unitR")) << "used up";
  EXPECT_TRUE(fake.isShowingFullScreen());
  // The default label and amount give "reward:unitR:coins:1".
  fake.FireRewardReceived("unitR");
  fake.FireRewardedHidden("unitR");
  EXPECT_FALSE(fake.isShowingFullScreen());
  // The first hidden event emptied the set, so `heard` keeps a single "hidden:unitR".
  fake.FireRewardedHidden("unitR");  // no handlers any more

  fake.CreateBanner("unitB", BannerPosition::BottomCenter);
  // Alpha 0 differs from the fake's initial alpha of 1, so the check below fails if the colour is
  // not stored.
  fake.SetBannerBackgroundColor("unitB", {0, 0, 0, 0});
  fake.ShowBanner("unitB");
  EXPECT_TRUE(fake.bannerShown());
  EXPECT_EQ(fake.bannerColor(), Color(0, 0, 0, 0));

  EXPECT_EQ(heard,
            (std::vector<std::string>{"initialized", "reward:unitR:coins:1", "hidden:unitR"}));
  // The exact match also proves that questions and fired events leave no entry among the requests.
  EXPECT_EQ(fake.calls(), (std::vector<std::string>{
                              "SetCallbacks", "SetServiceKey:key", "Initialize",
                              "LoadRewarded:unitR", "ShowRewarded:unitR", "ShowRewarded:unitR",
                              "SetCallbacks", "CreateBanner:unitB:BottomCenter",
                              "SetBannerBackgroundColor:unitB", "ShowBanner:unitB"}));
  EXPECT_EQ(fake.CallCount("ShowRewarded:unitR"), 2);
  EXPECT_EQ(fake.queries().front(), "isInitialized");
}

}  // namespace
}  // namespace ink::test
