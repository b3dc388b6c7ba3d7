// The local ad network: it starts after its latency and never with a bad key, fills loads by its
// fill rate, uses up what it shows, runs interstitials and rewarded videos as overlays that take
// every press, draws its banner at the bottom centre, and answers every request on the main
// thread inside the frame.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/data/settings.h"
#include "platform/services/local_ad_network.h"
#include "tests/platform/ui/ui_fixture.h"

namespace ink::test {
namespace {

// The three units have the form the network accepts, 16 hexadecimal digits. Anything else is
// refused with kInvalidAdUnit, as the load cases below show.
const std::string kInter = "00112233aabbccdd";
const std::string kReward = "0123456789abcdef";
const std::string kBanner = "fedcba9876543210";
// Letters, digits and underscores only, the form that lets the network start. Tests also search
// the trace for this text to show that it is not written there.
const std::string kKey = "Local_Test_Key_0123456789";

// Every callback as a line "<callback>:<unit>[:<code or reward>]", in the order delivered.
struct Heard {
  // Add appends to both lists, so equal indexes belong to the same callback as long as they are
  // cleared together. There is no lock, because callbacks are expected on the main thread only.
  std::vector<std::string> lines;
  std::vector<std::thread::id> threads;

  void Add(std::string line) {
    lines.push_back(std::move(line));
    threads.push_back(std::this_thread::get_id());
  }
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The callbacks keep a pointer to this object, so it must stay in place for as long as the
  // network may call them.
  AdCallbacks Callbacks() {
    AdCallbacks c;
    auto unit = [this](std::string name) {
      // The name is copied into the inner lambda because the parameter is gone by the time the
      // callback runs. Only the Heard object is held by pointer.
      return [this, name](const std::string& u) { Add(name + ":" + u); };
    };
    auto failed = [this](std::string name) {
      return [this, name](const std::string& u, int code) {
        Add(name + ":" + u + ":" + std::to_string(code));
      };
    };
    c.initialized = [this] { Add("initialized"); };
    c.interstitialLoaded = unit("interstitialLoaded");
    c.interstitialLoadFailed = failed("interstitialLoadFailed");
    c.interstitialDisplayFailed = failed("interstitialDisplayFailed");
    c.interstitialHidden = unit("interstitialHidden");
    c.rewardedLoaded = unit("rewardedLoaded");
    c.rewardedLoadFailed = failed("rewardedLoadFailed");
    c.rewardedDisplayFailed = failed("rewardedDisplayFailed");
    c.rewardedDisplayed = unit("rewardedDisplayed");
    c.rewardedClicked = unit("rewardedClicked");
    c.rewardedHidden = unit("rewardedHidden");
    c.rewardReceived = [this](const std::string& u, const std::string& label, int amount) {
      Add("rewardReceived:" + u + ":" + label + ":" + std::to_string(amount));
    };
    c.bannerLoaded = unit("bannerLoaded");
    c.bannerLoadFailed = failed("bannerLoadFailed");
    return c;
  }
};

// Round times that are easy to count in frames of 1/30 s: the start takes 15 frames and a load 30.
// A fill rate of 1 makes every valid load succeed, so tests that need a failure lower it.
LocalAdConfig QuickConfig() {
  LocalAdConfig c;
  c.initLatency = 0.5;
  c.loadLatency = 1.0;
  c.fillRate = 1;
  c.interstitialSeconds = 3;
  c.rewardedSeconds = 5;
  return c;
}

// Fixture that runs the network inside the engine of the UI tests. The usual path is Started,
// Loaded, a show call, then frames, with every answer collected in heard.
class LocalAdNetworkTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Log::SetStderrEnabled(false);
  }
  void TearDown() override {
    Log::SetStderrEnabled(true);
    UITest::TearDown();
  }

  // The engine owns the network and ads only points to it, so the pointer is good until the engine
  // is torn down. The callbacks are set before the start so that the first one is heard too.
  LocalAdNetwork& Add(LocalAdConfig config = QuickConfig()) {
    ads = &engine->AddSystem<LocalAdNetwork>(*engine, config);
    ads->SetCallbacks(heard.Callbacks());
    return *ads;
  }
  // Started: the initialised callback has come.
  LocalAdNetwork& Started(LocalAdConfig config = QuickConfig()) {
    Add(config);
    ads->SetServiceKey(kKey);
    ads->Initialize();
    Seconds(config.initLatency);
    EXPECT_TRUE(ads->isInitialized());
    return *ads;
  }
  // With a rewarded video (or interstitial) loaded.
  void Loaded(bool rewarded) {
    rewarded ? ads->LoadRewarded(kReward) : ads->LoadInterstitial(kInter);
    // Runs exactly the load latency. The assertion below ends only this helper when it fails, and
    // the calling test goes on.
    Seconds(ads->config().loadLatency);
    ASSERT_TRUE(rewarded ? ads->IsRewardedReady(kReward) : ads->IsInterstitialReady(kInter));
  }
  // Turns seconds into frames at 30 a second. Adding 0.5 rounds to the nearest frame: 4.9 s is 147
  // frames even if the product comes out just below 147, where plain truncation would give 146.
  void Seconds(double seconds) { Frame(int(seconds * 30 + 0.5)); }
  // Looks the widget up at the moment of the tap, so it follows the layout. If the widget is
  // missing, the test is marked failed and no tap is sent.
  void TapWidget(const std::string& path) {
    const auto at = ui->WidgetScreenCenter(path);
    ASSERT_TRUE(at) << path;
    Tap(*at);
  }
  // False both when the object does not exist and when it or a parent is inactive, so it cannot
  // tell a closed overlay from one never built.
  bool Shown(const std::string& path) const {
    GameObject* o = engine->Find(std::string(LocalAdView::kRootName) + "/" + path);
    return o && o->activeInHierarchy();
  }
  Label* LabelAt(const std::string& path) const {
    GameObject* o = engine->Find(std::string(LocalAdView::kRootName) + "/" + path);
    return o ? o->GetComponent<Label>() : nullptr;
  }

  LocalAdNetwork* ads = nullptr;
  Heard heard;
  LogCapture log;
};

TEST_F(LocalAdNetworkTest, InitialisesAfterItsLatencyOfRealTime) {
  Add();
  ads->SetServiceKey(kKey);
  ads->Initialize();
  engine->time().SetTimeScale(0);  // the game paused: the service still starts
  // 14 frames are 0.47 s, just short of the 0.5 s latency. The single frame further down is the
  // 15th and completes it.
  Frame(14);
  EXPECT_FALSE(ads->isInitialized());
  EXPECT_TRUE(heard.lines.empty());
  Frame();
  EXPECT_TRUE(ads->isInitialized());
  EXPECT_EQ(heard.lines, std::vector<std::string>{"initialized"});
  ads->Initialize();  // a second start does nothing
  Frame(30);
  EXPECT_EQ(heard.lines.size(), 1u);
}

TEST_F(LocalAdNetworkTest, ABadKeyNeverInitialisesAndIsNotLogged) {
  const std::string keys[] = {"", "has space", "dash-key-1234", "ключ_1234"};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    // Each key gets a fresh engine, as a network already added would stay in the old one.
    // GoogleTest's own SetUp and TearDown surround the loop, so the calls stay paired.
    TearDown();
    SetUp();
    // Exactly one log line is expected below, so whatever the new set-up logged is dropped first.
    log.Clear();
    heard.lines.clear();
    Add();
    ads->SetServiceKey(key);
    ads->Initialize();
    // 60 frames are 2 s, four times the start latency, so a late start would be noticed.
    Frame(60);
    EXPECT_FALSE(ads->isInitialized());
    EXPECT_FALSE(heard.Has("initialized"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("ads stay off"), std::string::npos);
    // An empty text is found at the start of any string, so the search for the key makes sense
    // only when there is one.
    if (!key.empty()) {
      EXPECT_EQ(log.lines()[0].text.find(key), std::string::npos) << "the key is never logged";
      // The length is reported in place of the key and counted in bytes: the Cyrillic key has 9
      // characters but counts as 13, as its four letters take two bytes each in UTF-8.
      EXPECT_NE(log.lines()[0].text.find(std::to_string(key.size()) + " characters"),
                std::string::npos);
    }
    // A load on a network that never started is still answered, with its own error code, so a
    // caller waiting for a callback is not left hanging.
    ads->LoadRewarded(kReward);
    Frame(60);
    EXPECT_TRUE(heard.Has("rewardedLoadFailed:" + kReward + ":" +
                          std::to_string(ad_errors::kNotInitialized)));
  }
}

TEST_F(LocalAdNetworkTest, LoadsFillByTheFillRateAfterTheLatency) {
  struct Case {
    const char* name;
    double fillRate;
    std::string unit;
    std::string heardLine;
    bool errorLogged;
    // A valid unit is answered after the load latency, 1 s or 30 frames, whether it fills or not.
    // A malformed unit is refused in the very next frame.
    int frames;  // until the answer
  };
  const std::string noFill = std::to_string(ad_errors::kNoFill);
  const std::string bad = std::to_string(ad_errors::kInvalidAdUnit);
  const Case cases[] = {
      {"fills", 1, kReward, "rewardedLoaded:" + kReward, false, 30},
      {"no fill", 0, kReward, "rewardedLoadFailed:" + kReward + ":" + noFill, false, 30},
      {"unknown unit", 1, "rewarded-unit", "rewardedLoadFailed:rewarded-unit:" + bad, true, 1},
      {"empty unit", 1, "", "rewardedLoadFailed::" + bad, true, 1},
      {"too short", 1, "0123abcd", "rewardedLoadFailed:0123abcd:" + bad, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    LocalAdConfig config = QuickConfig();
    config.fillRate = c.fillRate;
    Started(config);
    // Starting up has already delivered "initialized", which would spoil the exact comparison
    // below.
    heard.lines.clear();
    log.Clear();
    ads->LoadRewarded(c.unit);
    // For a malformed unit this asks for 0 frames, so the check that follows shows that the
    // refusal does not come from inside LoadRewarded itself.
    Frame(c.frames - 1);
    EXPECT_TRUE(heard.lines.empty()) << "not before its time";
    Frame();
    EXPECT_EQ(heard.lines, std::vector<std::string>{c.heardLine});
    EXPECT_EQ(ads->IsRewardedReady(c.unit), c.heardLine.starts_with("rewardedLoaded"));
    EXPECT_EQ(!log.lines().empty(), c.errorLogged);
    if (c.errorLogged) {
      EXPECT_TRUE(log.ContainsPart("16 hexadecimal digits"));
    }
  }
}

TEST_F(LocalAdNetworkTest, TheSameSeedFillsTheSameWay) {
  // Builds a separate engine for each run, so nothing but the seed is shared, and records each
  // load as 1 for filled or 0 for not filled.
  auto run = [](uint32_t seed) {
    Engine engine;
    LocalAdConfig config = QuickConfig();
    config.fillRate = 0.5;
    config.seed = seed;
    // Without latency one step is enough for the start, and one more for each load.
    config.initLatency = config.loadLatency = 0;
    LocalAdNetwork& ads = engine.AddSystem<LocalAdNetwork>(engine, config);
    std::string fills;
    AdCallbacks c;
    c.interstitialLoaded = [&](const std::string&) { fills += '1'; };
    c.interstitialLoadFailed = [&](const std::string&, int) { fills += '0'; };
    c.interstitialHidden = [](const std::string&) {};
    ads.SetCallbacks(c);
    ads.SetServiceKey(kKey);
    ads.Initialize();
    engine.Step(1.0 / 30);
    for (int i = 0; i < 24; ++i) {  // a new unit each time, so each load draws
      char unit[17];
      // Pads the counter to the 16 hexadecimal digits a unit needs: 10 becomes 000000000000000a.
      // The buffer has 17 characters to leave room for the terminator.
      std::snprintf(unit, sizeof unit, "%016x", i);
      ads.LoadInterstitial(unit);
      engine.Step(1.0 / 30);
    }
    return fills;
  };
  const std::string first = run(7);
  EXPECT_EQ(first.size(), 24u);
  EXPECT_EQ(run(7), first);
  // Both outcomes must occur. A network that filled every load, or none, would give equal strings
  // and pass the comparison above.
  EXPECT_NE(first.find('0'), std::string::npos);
  EXPECT_NE(first.find('1'), std::string::npos);
}

TEST_F(LocalAdNetworkTest, AShownAdIsUsedUp) {
  Started();
  Loaded(false);
  ads->ShowInterstitial(kInter);
  EXPECT_FALSE(ads->IsInterstitialReady(kInter)) << "at once, before the frame";
  EXPECT_TRUE(ads->isShowingFullScreen());
  // The second call finds the ad already spent. The refusal arrives as a callback in the next
  // frame, so a frame is run before it is looked for.
  ads->ShowInterstitial(kInter);
  Frame();
  EXPECT_TRUE(heard.Has("interstitialDisplayFailed:" + kInter + ":" +
                        std::to_string(ad_errors::kAdNotReady)));
  ads->ShowRewarded(kReward);  // nothing loaded, and the screen is taken
  Frame();
  EXPECT_TRUE(
      heard.Has("rewardedDisplayFailed:" + kReward + ":" + std::to_string(ad_errors::kAdNotReady)));
}

TEST_F(LocalAdNetworkTest, ARewardedVideoWatchedToTheEndRewardsThenHidesOnClose) {
  Started();
  Loaded(true);
  heard.lines.clear();
  ads->ShowRewarded(kReward);
  engine->time().SetTimeScale(0);  // the countdown is real time
  Frame();
  EXPECT_EQ(heard.lines, std::vector<std::string>{"rewardedDisplayed:" + kReward});
  EXPECT_TRUE(Shown("Ad Overlay/Card/Close")) << "a rewarded video can be closed at once";
  EXPECT_EQ(LabelAt("Ad Overlay/Card/Title")->text, "Rewarded video");
  EXPECT_EQ(LabelAt("Ad Overlay/Card/Countdown")->text, "Reward in 5 s");
  // With the frame already run this makes 148 frames, or 4.93 s, still short of the 5 s. The 3
  // frames that follow bring it to 151 and past the end.
  Seconds(4.9);
  EXPECT_EQ(heard.lines.size(), 1u);
  Seconds(0.1);
  EXPECT_TRUE(heard.Has("rewardReceived:" + kReward + ":coins:1"));
  EXPECT_EQ(LabelAt("Ad Overlay/Card/Countdown")->text, "Reward granted");
  // QuickConfig sets no automatic closing, so the overlay must still be there long after the
  // reward.
  Seconds(10);
  EXPECT_TRUE(ads->isShowingFullScreen()) << "the player closes it";
  TapWidget("Ad Overlay/Card/Close");
  // The exact list fixes the order as well: the reward is delivered before the video is reported
  // hidden, and just once.
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"rewardedDisplayed:" + kReward,
                                                   "rewardReceived:" + kReward + ":coins:1",
                                                   "rewardedHidden:" + kReward}));
  EXPECT_FALSE(ads->isShowingFullScreen());
  EXPECT_FALSE(Shown("Ad Overlay"));
  EXPECT_FALSE(ads->IsRewardedReady(kReward));
}

TEST_F(LocalAdNetworkTest, ARewardedVideoClosedEarlyOnlyHides) {
  Started();
  Loaded(true);
  heard.lines.clear();
  ads->ShowRewarded(kReward);
  Seconds(2);
  TapWidget("Ad Overlay/Card/Close");
  // Longer than the rest of the countdown, to show that closing at 2 s ended it and no reward
  // arrives later.
  Seconds(10);
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"rewardedDisplayed:" + kReward,
                                                   "rewardedHidden:" + kReward}));
}

TEST_F(LocalAdNetworkTest, ARewardedVideoClosesByItselfAfterTheRewardWhenSet) {
  LocalAdConfig config = QuickConfig();
  config.rewardedAutoClose = 1;
  Started(config);
  Loaded(true);
  heard.lines.clear();
  ads->ShowRewarded(kReward);
  Frame();
  // Counted from the show, the checks fall at frame 151 (5.03 s, rewarded), 178 (5.93 s, still
  // open) and 181 (6.03 s, closed), on either side of the 5 s video plus 1 s wait.
  Seconds(5);
  EXPECT_EQ(heard.lines.back(), "rewardReceived:" + kReward + ":coins:1");
  Seconds(0.9);
  EXPECT_TRUE(ads->isShowingFullScreen());
  Seconds(0.1);
  EXPECT_EQ(heard.lines.back(), "rewardedHidden:" + kReward);
  EXPECT_FALSE(ads->isShowingFullScreen());
}

TEST_F(LocalAdNetworkTest, AnInterstitialCanBeClosedOnlyAfterItsCountdown) {
  Started();
  Loaded(false);
  heard.lines.clear();
  ads->ShowInterstitial(kInter);
  Frame();
  EXPECT_TRUE(Shown("Ad Overlay/Card"));
  EXPECT_FALSE(Shown("Ad Overlay/Card/Close"));
  EXPECT_EQ(LabelAt("Ad Overlay/Card/Title")->text, "Advertisement");
  EXPECT_EQ(LabelAt("Ad Overlay/Card/Countdown")->text, "Ad ends in 3 s");
  // 88 frames in all, 2.93 s of the 3 s countdown. The button must still be hidden, and appear
  // with the next 3 frames.
  Seconds(2.9);
  EXPECT_FALSE(Shown("Ad Overlay/Card/Close"));
  Seconds(0.1);
  ASSERT_TRUE(Shown("Ad Overlay/Card/Close"));
  // The end of the countdown only brings up the button. The hidden callback waits for the player
  // to close the ad.
  EXPECT_TRUE(heard.lines.empty());
  // The overlay has to survive this, or the button tapped below would be gone and the hidden
  // callback would never come.
  engine->DestroySceneObjects();  // a scene change does not take the ad away
  Frame();
  TapWidget("Ad Overlay/Card/Close");
  EXPECT_EQ(heard.lines, std::vector<std::string>{"interstitialHidden:" + kInter});
  EXPECT_FALSE(ads->isShowingFullScreen());
}

TEST_F(LocalAdNetworkTest, TheOverlayTakesEveryPressAndATapOnTheCardIsAClick) {
  int gameClicks = 0;
  // Large enough to lie under every point pressed below, so a press that got through the overlay
  // would be counted.
  MakeButton("Play", nullptr, {720, 1280}).OnClick.Subscribe([&] { ++gameClicks; });
  Started();
  Loaded(true);
  ads->ShowRewarded(kReward);
  Frame();
  heard.lines.clear();
  const Vector2 points[] = {{180, 320}, {5, 5}, {355, 635}, {180, 100}};
  for (const Vector2& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    // Checked while the pointer is still down, because the consumed press and the pressed object
    // describe a press in progress.
    Down(p);
    Frame();
    EXPECT_TRUE(ui->PressConsumed());
    EXPECT_TRUE(ui->IsPointerOverUI(p));
    EXPECT_NE(ui->PressedObject(), engine->Find("UI Root/Play"));
    Up(p);
    Frame();
  }
  EXPECT_EQ(gameClicks, 0);
  EXPECT_EQ(heard.lines, std::vector<std::string>{"rewardedClicked:" + kReward})
      << "only the tap in the middle of the card";

  TapWidget("Ad Overlay/Card/Close");
  TapWidget("UI Root/Play");
  EXPECT_EQ(gameClicks, 1) << "presses reach the game once the ad is gone";
}

TEST_F(LocalAdNetworkTest, TheBannerIsDrawnAtTheBottomCentreWhileShown) {
  Started();
  ads->CreateBanner(kBanner, BannerPosition::BottomCenter);
  // With a fully transparent background only the banner box is drawn, so the points beside it must
  // show the plain screen.
  ads->SetBannerBackgroundColor(kBanner, {0, 0, 0, 0});
  Seconds(1);
  EXPECT_TRUE(heard.Has("bannerLoaded:" + kBanner));
  EXPECT_FALSE(ads->isBannerVisible()) << "loaded, not yet shown";
  Frame();
  // 640 x 100 virtual pixels on a half-size screen: x 20..340, y 0..50.
  const Vector2 inside[] = {{30, 8}, {100, 8}, {260, 8}, {330, 40}};
  // Two points left and right of the box at its own height, one just above it and one in the
  // middle of the screen.
  const Vector2 outside[] = {{10, 8}, {350, 8}, {180, 60}, {180, 320}};
  for (const Vector2& p : inside) EXPECT_TRUE(Near(Pixel(p), kBackground, 0.02f)) << "not drawn";

  ads->ShowBanner(kBanner);
  Frame();
  EXPECT_TRUE(ads->isBannerVisible());
  for (const Vector2& p : inside)
    EXPECT_TRUE(Near(Pixel(p), LocalAdView::kBannerColor)) << p.x << ", " << p.y;
  for (const Vector2& p : outside) EXPECT_TRUE(Near(Pixel(p), kBackground)) << p.x << ", " << p.y;

  const Color strip{0.1f, 0.6f, 0.2f, 1};  // an opaque background fills the whole width
  ads->SetBannerBackgroundColor(kBanner, strip);
  Frame();
  // This point lies left of the banner box and was plain before. The one at height 60 stays plain,
  // as the strip is no taller than the banner.
  EXPECT_TRUE(Near(Pixel(10, 8), strip));
  EXPECT_TRUE(Near(Pixel(180, 60), kBackground));

  ads->HideBanner(kBanner);
  Frame();
  EXPECT_FALSE(ads->isBannerVisible());
  for (const Vector2& p : inside) EXPECT_TRUE(Near(Pixel(p), kBackground)) << p.x << ", " << p.y;
}

TEST_F(LocalAdNetworkTest, ABannerThatFailsToLoadRetries) {
  LocalAdConfig config = QuickConfig();
  config.fillRate = 0;
  config.bannerRetry = 5;
  Add(config);
  ads->CreateBanner(kBanner, BannerPosition::BottomCenter);  // before the start: loads after it
  ads->SetServiceKey(kKey);
  ads->Initialize();
  const std::string failed =
      "bannerLoadFailed:" + kBanner + ":" + std::to_string(ad_errors::kNoFill);
  auto failures = [&] { return std::count(heard.lines.begin(), heard.lines.end(), failed); };
  // 0.5 s for the start and 1 s for the load bring the first failure. The next is due 6 s later, 5
  // s of waiting and 1 s of loading, so the test stops 0.1 s short and then steps over it.
  Seconds(0.5 + 1);
  EXPECT_EQ(failures(), 1);
  Seconds(5 + 1 - 0.1);
  EXPECT_EQ(failures(), 1);
  Seconds(0.1);
  EXPECT_EQ(failures(), 2);
}

TEST_F(LocalAdNetworkTest, ALoadFromAnotherThreadIsAnsweredOnTheMainThread) {
  Started();
  heard.lines.clear();
  heard.threads.clear();
  std::thread worker([this] {
    ads->LoadRewarded(kReward);
    ads->LoadInterstitial(kInter);
  });
  // The worker is finished before any frame runs, so an answer given inside the request would
  // already be in the list.
  worker.join();
  EXPECT_TRUE(heard.lines.empty()) << "never from inside the request";
  Seconds(1);
  ASSERT_EQ(heard.lines.size(), 2u);
  for (const std::thread::id& id : heard.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(LocalAdNetworkTest, ItsRecordsGoToTheTraceWithoutTheKey) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("inkpaw-ads-trace-" + std::to_string(getpid()) + ".jsonl");
  // Opened before the start so that the initialised record is in the trace, and closed before
  // reading so that every record has reached the file.
  ASSERT_TRUE(engine->trace().Open(file, [this] { return engine->time().frameCount(); }));
  Started();
  Loaded(true);
  engine->trace().Close();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(file);
  EXPECT_NE(text.str().find(R"("kind":"ad","event":"initialized")"), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find(R"("event":"loaded","format":"rewarded","unit":")" + kReward),
            std::string::npos)
      << text.str();
  EXPECT_EQ(text.str().find(kKey), std::string::npos);
}

TEST(LocalAdConfigTest, ReadsTheAdsSettingsAndReportsBadOnes) {
  Settings settings;
  std::string error;
  ASSERT_TRUE(settings.Override("ads.loadLatency", "2.5", &error)) << error;
  ASSERT_TRUE(settings.Override("ads.fillRate", "1.5", &error)) << error;
  // Override takes the value as JSON text, so the inner quotes make this a string where a number
  // is expected.
  ASSERT_TRUE(settings.Override("ads.rewardedSeconds", "\"long\"", &error)) << error;
  ASSERT_TRUE(settings.Override("ads.seed", "42", &error)) << error;
  LogCapture log;
  Log::SetStderrEnabled(false);
  const LocalAdConfig c = LocalAdConfig::FromSettings(settings);
  Log::SetStderrEnabled(true);
  EXPECT_EQ(c.loadLatency, 2.5);
  EXPECT_EQ(c.fillRate, 1) << "kept to 0..1";
  EXPECT_EQ(c.rewardedSeconds, 5) << "the default for a value that is not a number";
  EXPECT_EQ(c.seed, 42u);
  EXPECT_EQ(c.initLatency, 0.5);
  EXPECT_EQ(c.interstitialSeconds, 3);
  EXPECT_EQ(c.rewardedAutoClose, 0);
  EXPECT_EQ(c.bannerRetry, 5);
  EXPECT_TRUE(log.ContainsPart("ads.fillRate"));
  EXPECT_TRUE(log.ContainsPart("ads.rewardedSeconds"));
  // Only the value out of range and the one of the wrong type are reported. Settings that are
  // absent take their defaults without a word.
  EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
}  // namespace ink::test
