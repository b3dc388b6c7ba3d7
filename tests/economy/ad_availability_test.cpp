// How the screens follow rewarded-video availability: the buffering checker, the no-video
// reaction and window, and the ad-format configuration with the object swaps it drives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/disable_ads.h"
#include "economy/ad_availability.h"
#include "game/flow/main_controller.h"
#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "shell/object_loader.h"
#include "shell/sounds.h"
#include "tests/economy/economy_fixture.h"

namespace inkpaw::test {
namespace {

// ---- RewardedAdsChecker --------------------------------------------------------------------

class RewardedAdsCheckerTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    StartAds();
    rvc = &MakeController();
    watchButton = &MakeButton("Watch", {200, 90});
    offer = &engine->CreateObject("Offer", &uiRoot->gameObject());
    icon = &engine->CreateObject("Buffering", &uiRoot->gameObject());
    icon->SetActive(false);
  }
  RewardedAdsChecker& MakeChecker() {
    return Make<RewardedAdsChecker>("Checker", [&](RewardedAdsChecker& c) {
      c.bufferingIcon.Reset(icon);
      // Each list ends with an empty reference, like an unassigned scene slot, so every switch
      // also has to get past an entry with no object behind it.
      c.objectsToDisable = {ink::Ref<ink::GameObject>(offer), ink::Ref<ink::GameObject>()};
      c.collidersToDisable = {ink::Ref<ink::Button>(watchButton), ink::Ref<ink::Button>()};
    });
  }
  // Returns true when the offer and the button are both off. A mixed state fails the test here,
  // and so does an icon that disagrees, so callers need to check just the returned value.
  bool Buffering() const {
    const bool off = !offer->activeSelf() && !watchButton->enabled();
    const bool on = offer->activeSelf() && watchButton->enabled();
    EXPECT_TRUE(off || on) << "objects and buttons switch together";
    EXPECT_EQ(icon->activeSelf(), off);
    return off;
  }

  RewardedVideoController* rvc = nullptr;
  ink::Button* watchButton = nullptr;
  ink::GameObject* offer = nullptr;
  ink::GameObject* icon = nullptr;
};

TEST_F(RewardedAdsCheckerTest, EnablingWithoutAVideoBuffersAtOnce) {
  MakeChecker();
  EXPECT_TRUE(Buffering());
}

TEST_F(RewardedAdsCheckerTest, AVideoReadyHalfASecondAfterACheckShowsAtTheNextCheck) {
  engine->time().SetTimeScale(0);  // the checker counts real time
  MakeChecker();
  // The first check runs at 0 s, when nothing is ready. The video arrives at 0.5 s, 0.5 + 1.4 =
  // 1.9 s still shows the old state, and 1.9 + 0.2 = 2.1 s lies past the next check. The two
  // assertions thus place the next check between 1.9 and 2.1 s.
  Seconds(0.5);
  videos->ready = true;
  Seconds(1.4);
  EXPECT_TRUE(Buffering()) << "1.9 s after the first check";
  Seconds(0.2);
  EXPECT_FALSE(Buffering()) << "2.1 s after the first check";
}

TEST_F(RewardedAdsCheckerTest, AConfirmedRequestSwitchesTheButtonsOffEvenWithAVideoReady) {
  videos->ready = true;
  MakeChecker();
  EXPECT_FALSE(Buffering());
  auto& bonus = Make<CountingTimeBasedItem>("Bonus");
  rvc->SetTimeBasedItem(&bonus);
  rvc->RewardDialogYes(true);
  // No Seconds() call separates the request from this assertion, so the switch to buffering comes
  // from the request and not from a timed check.
  EXPECT_TRUE(Buffering());
}

TEST_F(RewardedAdsCheckerTest, ADisabledCheckerNoLongerFollowsRequests) {
  videos->ready = true;
  RewardedAdsChecker& checker = MakeChecker();
  // Turning the object off leaves the offer and the button as they were, switched on. The request
  // that follows must not change them, so they still read as on below.
  checker.gameObject().SetActive(false);
  rvc->SimpleLockDialogYes();
  EXPECT_FALSE(Buffering());
}

// ---- NX_NullAds and its window ---------------------------------------------------------------

class NullAdsTest : public EconomyTest {
 protected:
  // Replaces the base SetUp instead of extending it, because the world has to open on the real
  // assets for the window template to load. It therefore resets the statics itself, before the
  // world opens. The inherited TearDown still applies.
  void SetUp() override {
    ResetEconomyStatics();
    Open(AssetsRoot());  // the shipped window
    StartAds();
    rvc = &MakeController();
    sounds = &Make<QW_SoundController>("Sounds");
    ink::GameObject& noObject = engine->CreateStaged("no");
    ink::AudioSource& source = noObject.AddComponent<ink::AudioSource>();
    // Must be off before SetParent puts the staged object into the scene; a source that played on
    // waking could make the later isPlaying() checks pass without any request.
    source.playOnAwake = false;
    source.clip = Clip("no");
    noObject.SetParent(&sounds->gameObject(), false);
    sounds->no.Reset(&source);
    Make<QW_MainController>("Main Controller",
                            [&](QW_MainController& mc) { mc.soundsController.Reset(sounds); });
    loader = &Make<SimpleObjectLoader>("Null Ads Loader", [&](SimpleObjectLoader& l) {
      l.path = "Windows/NullAds";
      l.objectParent.Reset(&uiRoot->gameObject());
    });
    loader->gameObject().SetActive(false);
    nullAds =
        &Make<NX_NullAds>("Null Ads", [&](NX_NullAds& n) { n.windowNullAds_loader.Reset(loader); });
  }
  // Asks for a video while none is ready, as a bonus button would.
  void AskWithoutVideo() {
    auto& bonus = Make<CountingTimeBasedItem>("Bonus");
    rvc->SetTimeBasedItem(&bonus);
    rvc->RewardDialogYes(true);
  }
  // Counts inactive windows too; without that, a closed window left behind by a second creation
  // would go unnoticed.
  std::vector<NXwin_NullAds*> Windows() { return engine->FindObjectsOfType<NXwin_NullAds>(true); }

  RewardedVideoController* rvc = nullptr;
  QW_SoundController* sounds = nullptr;
  SimpleObjectLoader* loader = nullptr;
  NX_NullAds* nullAds = nullptr;
};

TEST_F(NullAdsTest, NoVideoPlaysNoVibratesAndFadesTheWindowIn) {
  ink::LogCapture log;
  AskWithoutVideo();

  EXPECT_TRUE(sounds->no->isPlaying());
  EXPECT_EQ(device->vibrations(), (std::vector<int>{30}));
  EXPECT_TRUE(loader->gameObject().activeSelf());
  ASSERT_EQ(Windows().size(), 1u);
  NXwin_NullAds* window = Windows()[0];
  EXPECT_EQ(nullAds->windowNullAds.get(), window);
  EXPECT_TRUE(window->gameObject().activeInHierarchy());
  EXPECT_EQ(window->gameObject().parent(), &uiRoot->gameObject());
  ASSERT_TRUE(window->tweenAlpha);
  EXPECT_EQ(window->tweenAlpha->value(), 0.0f) << "starts transparent";
  Seconds(0.5);
  EXPECT_EQ(window->tweenAlpha->value(), 1.0f);
  EXPECT_FALSE(log.ContainsPart("rror")) << ::testing::PrintToString(log.Texts());
}

TEST_F(NullAdsTest, TheWindowClosesAfterTheNextFinishedVideoAndIsReused) {
  AskWithoutVideo();
  NXwin_NullAds* window = nullAds->windowNullAds.get();
  ASSERT_NE(window, nullptr);

  videos->ready = true;
  auto& bonus = Make<CountingTimeBasedItem>("Bonus 2");
  rvc->SetTimeBasedItem(&bonus);
  rvc->RewardDialogYes(true);
  EXPECT_TRUE(window->gameObject().activeSelf()) << "open while the video plays";
  // Closed early, so no reward is given and the adapter raises just its completion handlers; the
  // window must close on those rather than on the reward.
  videos->Finish(false);
  EXPECT_FALSE(window->gameObject().activeSelf());
  // Closing must take the window's handler off the static event. Together with the count of 1
  // after reopening, this shows that handlers do not pile up.
  EXPECT_FALSE(AdsManager::OnRewardedVideoShown_Lock.Contains(*window, "CloseWindow"));

  // Showing the last video cleared the adapter's ready flag, so this request finds none again.
  AskWithoutVideo();
  EXPECT_EQ(Windows().size(), 1u) << "created once, then shown again";
  EXPECT_TRUE(window->gameObject().activeSelf());
  EXPECT_EQ(AdsManager::OnRewardedVideoShown_Lock.Count(*window, "CloseWindow"), 1u);
}

TEST_F(NullAdsTest, TheCloseButtonHidesTheWindow) {
  AskWithoutVideo();
  Seconds(0.5);
  TapWidget("UI Root/NullAds/Card/Ok");
  EXPECT_FALSE(nullAds->windowNullAds->gameObject().activeSelf());
}

TEST_F(NullAdsTest, VibrationOffStillPlaysTheSoundAndOpensTheWindow) {
  GameSettings::isVibrationOn = false;
  AskWithoutVideo();
  EXPECT_TRUE(device->vibrations().empty());
  EXPECT_TRUE(sounds->no->isPlaying());
  EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(NullAdsTest, AMissingTemplateIsReportedAndNothingOpens) {
  loader->path = "Windows/NoSuchWindow";
  ink::LogCapture log;
  AskWithoutVideo();
  EXPECT_TRUE(log.ContainsPart("Windows/NoSuchWindow"));
  EXPECT_TRUE(Windows().empty());
  EXPECT_FALSE(nullAds->windowNullAds);
}

// ---- DisableAds_Main and DisableAds ---------------------------------------------------------

class DisableAdsTest : public EconomyTest {
 protected:
  DisableAds_Main& MakeMain(AdsManager* ads) {
    return Make<DisableAds_Main>("Disable Ads Main",
                                 [&](DisableAds_Main& m) { m.adsManager.Reset(ads); });
  }
  // Builds the swap in its untouched state: the object to activate starts inactive and the one to
  // deactivate starts active. A swap reverses both, so a test can tell the two outcomes apart.
  // Each call replaces shown and hidden.
  template <class T>
  T& MakeSwap() {
    shown = &engine->CreateObject("No-video offer");
    shown->SetActive(false);
    hidden = &engine->CreateObject("Video offer");
    return Make<T>("Swap", [&](T& d) {
      d.activateObjects = {ink::Ref<ink::GameObject>(shown), ink::Ref<ink::GameObject>()};
      d.deActivateObjects = {ink::Ref<ink::GameObject>(hidden)};
    });
  }

  ink::GameObject* shown = nullptr;
  ink::GameObject* hidden = nullptr;
};

TEST_F(DisableAdsTest, RewardedVideosOffSwapsTheObjectsAndOnChangesNothing) {
  struct Case {
    bool useRewardBasedVideo;
    bool tz;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.useRewardBasedVideo ? "videos on" : "videos off") +
                 (c.tz ? ", TZ_DisableAds" : ""));
    // Each round gets a new world. The reset comes first because the holder's static instance
    // could otherwise carry over from the round before, and a later holder removes itself when one
    // exists.
    ResetEconomyStatics();
    Open(DataRoot());
    StartAds(c.useRewardBasedVideo);
    DisableAds_Main& main = MakeMain(facade);
    if (c.tz) {
      MakeSwap<TZ_DisableAds>();
    } else {
      MakeSwap<DisableAds>();
    }
    Frame();
    EXPECT_EQ(main.isVideo, c.useRewardBasedVideo);
    EXPECT_TRUE(main.isBanner);
    EXPECT_TRUE(main.isInt);
    EXPECT_EQ(shown->activeSelf(), !c.useRewardBasedVideo);
    EXPECT_EQ(hidden->activeSelf(), c.useRewardBasedVideo);
  }
}

TEST_F(DisableAdsTest, WithoutAFacadeTheSceneFlagsStay) {
  DisableAds_Main& main =
      Make<DisableAds_Main>("Disable Ads Main", [](DisableAds_Main& m) { m.isVideo = true; });
  Frame();
  EXPECT_TRUE(main.isVideo);
  EXPECT_FALSE(main.isBanner);
}

TEST_F(DisableAdsTest, WithoutAConfigurationHolderDisableAdsRemovesItsObject) {
  DisableAds& swap = MakeSwap<DisableAds>();
  // The reference turns empty when the object is destroyed, so the removal can be checked without
  // touching swap, which is no longer valid after the frame.
  ink::Ref<ink::GameObject> object(&swap.gameObject());
  Frame();
  EXPECT_FALSE(object);
  EXPECT_FALSE(shown->activeSelf()) << "nothing swapped";
  EXPECT_TRUE(hidden->activeSelf());
}

TEST_F(DisableAdsTest, TheHolderSurvivesSceneChangesAndASecondCopyRemovesItself) {
  StartAds(false);
  DisableAds_Main& first = MakeMain(facade);
  Frame();
  // Made while the first holder is registered. Its object is gone after one frame, so second must
  // not be used past that point.
  DisableAds_Main& second = MakeMain(nullptr);
  ink::Ref<ink::GameObject> secondObject(&second.gameObject());
  Frame();
  EXPECT_FALSE(secondObject);
  EXPECT_EQ(DisableAds_Main::Instance(), &first);

  engine->DestroySceneObjects();
  Frame();
  EXPECT_EQ(DisableAds_Main::Instance(), &first);
  EXPECT_FALSE(first.isVideo);
  // Made after the scene change, so the videos-off setting it acts on comes from the surviving
  // holder: shown goes on and hidden goes off.
  MakeSwap<DisableAds>();  // a DisableAds of the next scene
  Frame();
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_FALSE(hidden->activeSelf());
}

}  // namespace
}  // namespace inkpaw::test
