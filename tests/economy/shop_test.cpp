// The skin shop of the shipped game scene: opened from the start menu, its cells made once, the
// worn skin selected, what each kind of cell offers, buying with coins and unlocking by videos
// (worn at once, with their analytics), the hero wearing the chosen skin in the next level, the
// preview turning by drag and by the hold buttons, video cells hidden while videos are off, and a
// stored skin that is not one of the shop's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ads/disable_ads.h"
#include "economy/lock_item.h"
#include "economy/player_skins.h"
#include "economy/shop.h"
#include "game/flow/main_controller.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/render/renderer.h"
#include "tests/economy/economy_fixture.h"
#include "tests/game/game_fixture.h"
#include "tests/support/trace_file.h"

namespace inkpaw::test {
namespace {

using State = QW_MainController_State;

// Paths into the shipped scene. An object renamed there has to be renamed here as well, or the
// taps and lookups find nothing.
constexpr const char* kShop = "UI Root/Shop";
constexpr const char* kGrid = "UI Root/Shop/Card/Scroll View/Grid";

// Runs the shop inside the real game scene. A test calls OpenGame with the store it wants, then
// OpenShop, and works through taps on the cells and the action row; the state is read from the
// shop, the prefs, the widgets and the trace.
class ShopTest : public GameTest {
 protected:
  void SetUp() override {}  // each test opens the scene with the store it needs

  // The game scene over a store holding `coins` (and whatever `seed` writes); once the ad
  // service has started, a scripted video adapter takes its place.
  void OpenGame(int coins, const std::function<void(ink::PrefsStore&)>& seed = {}) {
    Open(AssetsRoot());
    UseGameScene();
    // Coins and seeded values go into the store before the scene loads, because the controllers
    // read them as they start. The trace is open by then too, so records of the start are kept.
    ink::PrefsOf(*engine).SetInt(RewardedVideoController::kCurrencyKey, coins);
    if (seed) seed(ink::PrefsOf(*engine));
    ASSERT_TRUE(trace.Open(*engine, "shop_trace"));
    mc = LoadGameScene();
    ASSERT_NE(mc, nullptr);
    Frame(30);  // the local ad network starts after half a second
    videos = &engine->CreateObject("Video Adapter").AddComponent<ScriptedRewardedAds>();
    videos->InitAds();
    shop = mc->shop.get();
    ASSERT_NE(shop, nullptr);
  }
  void TearDown() override {
    trace.Close();
    GameTest::TearDown();
  }

  void OpenShop() {
    TapWidget("UI Root/Start Window/Shop Button");
    ASSERT_EQ(mc->state, State::Shop);
  }
  std::string Cell(int i) const { return std::string(kGrid) + "/ShopItem " + std::to_string(i); }
  void TapCell(int i) { TapWidget(Cell(i)); }
  // at() checks the index, so a shop with too few cells throws instead of reading past the end.
  QW_ShopItem& Item(int i) { return *shop->shopItems.at(static_cast<size_t>(i)); }
  // The buttons of the action row that show.
  std::vector<std::string> Offers() const {
    // The names are collected in a fixed order, so a test can compare the whole row at once; an
    // empty list means that the cell offers nothing.
    std::vector<std::string> out;
    for (const char* b : {"Buy", "Video", "Choose"})
      if (Active(std::string(kShop) + "/Actions/" + b)) out.emplace_back(b);
    return out;
  }
  QW_PlayerSkin& Preview() {
    return *engine->Find("Shop Preview/Turner/Figure")->GetComponent<QW_PlayerSkin>();
  }
  int Coins() const { return RewardedVideoController::Instance()->currency; }

  // The analytics events since the last look, in order.
  std::vector<std::string> Events() { return trace.AnalyticsEvents(); }
  static bool Has(const std::vector<std::string>& events, const std::string& name) {
    return std::find(events.begin(), events.end(), name) != events.end();
  }

  TraceFile trace;
  // These point into the scene loaded by OpenGame and are null before it has run.
  QW_MainController* mc = nullptr;
  QW_Shop* shop = nullptr;
  ScriptedRewardedAds* videos = nullptr;
};

TEST_F(ShopTest, TheFirstOpeningMakesTheCellsAndSelectsTheWornSkinAndLaterOnesReuseThem) {
  OpenGame(0);
  EXPECT_FALSE(Active(kShop));
  EXPECT_FALSE(Active("Shop Preview"));
  OpenShop();
  EXPECT_TRUE(Active(kShop));
  EXPECT_FALSE(Active("UI Root/Start Window"));
  EXPECT_TRUE(Active("Shop Preview"));
  ASSERT_EQ(shop->shopItems.size(), 12u);
  EXPECT_TRUE(Item(0).isSelected());
  EXPECT_TRUE(Item(0).isChosen());
  EXPECT_FALSE(Item(0).isLocked());
  EXPECT_TRUE(Item(1).isLocked());
  EXPECT_TRUE(Active(Cell(0) + "/Chosen"));
  EXPECT_FALSE(Active(Cell(1) + "/Chosen"));
  EXPECT_EQ(Offers(), std::vector<std::string>{}) << "skin 0 is free and worn";
  EXPECT_EQ(Preview().appliedSkin(), 0);

  TapWidget("UI Root/Shop/Back");
  EXPECT_EQ(mc->state, State::StartMenu);
  EXPECT_FALSE(Active("Shop Preview"));
  OpenShop();
  // Counted after the second opening: cells made again would give 24 children.
  EXPECT_EQ(engine->Find(kGrid)->children().size(), 12u) << "made once";
}

TEST_F(ShopTest, EachCellOffersWhatItsLockAllows) {
  // The lock of skin 1 is stored as opened before the scene loads. That gives a skin that is
  // unlocked but not worn, the one case in which Choose shows.
  OpenGame(0, [](ink::PrefsStore& prefs) { prefs.SetInt("skinlockitem_1", 1); });
  OpenShop();
  struct Case {
    int cell;
    std::vector<std::string> offers;
    std::string price;
  } cases[] = {
      {3, {"Buy"}, "300"},
      {4, {"Video"}, ""},
      {1, {"Choose"}, ""},  // unlocked, not worn
      {0, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    TapCell(c.cell);
    EXPECT_EQ(shop->curSelectedItemIndex, c.cell);
    EXPECT_EQ(Offers(), c.offers);
    // An empty price means that the cell is not sold for coins, so there is no text to compare.
    if (!c.price.empty()) {
      EXPECT_EQ(Text(std::string(kShop) + "/Actions/Buy/Price"), c.price);
    }
    EXPECT_EQ(Preview().appliedSkin(), c.cell) << "the preview shows the selected skin";
    EXPECT_TRUE(Item(c.cell).isSelected());
  }
  EXPECT_TRUE(Active(Cell(4) + "/Lock/Overlay/Videos"));
  EXPECT_EQ(Text(Cell(4) + "/Lock/Overlay/Videos/Count"), "1");
  EXPECT_EQ(Text(Cell(3) + "/Lock/Overlay/Price/Amount"), "300");

  int chosen = 0;
  QW_Shop::OnChosenItemChanged_Static.Subscribe([&] { ++chosen; });
  // Subscribed before this tap, so the count of 1 further down also shows that selecting a cell
  // does not count as choosing it.
  TapCell(1);
  TapWidget("UI Root/Shop/Actions/Choose");
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(QW_Shop::kChosenItemKey), 1);
  const std::vector<std::string> records = trace.Lines();
  EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const std::string& line) {
    return line.find(R"("kind":"saved","what":"skin chosen")") != std::string::npos;
  })) << "the choice is a save point";
  EXPECT_TRUE(Item(1).isChosen());
  EXPECT_FALSE(Item(0).isChosen());
  // The skin is now worn, so Choose goes away and the row is empty again.
  EXPECT_EQ(Offers(), std::vector<std::string>{});
}

TEST_F(ShopTest, ASkinBoughtWithCoinsIsWornAtOnceAndByTheHeroOfTheNextLevel) {
  OpenGame(1000);
  OpenShop();
  TapCell(3);
  TapWidget("UI Root/Shop/Actions/Buy");  // 300 of 1000
  TapCell(7);
  TapWidget("UI Root/Shop/Actions/Buy");  // 500 of 700
  EXPECT_EQ(Coins(), 200);
  // Called directly, as a tap needs the cell on screen. 1000 - 300 - 500 leaves 200, which does
  // not cover 800, so nothing may change: not the coins, the lock or the worn skin.
  shop->SelectItem(11);  // 800: short (the cell is out of sight below)
  shop->BtnBuy();
  EXPECT_EQ(Coins(), 200);
  EXPECT_TRUE(Item(11).isLocked());
  EXPECT_FALSE(Item(3).isLocked());
  EXPECT_EQ(QW_Shop::curChosenItem(*engine), 7) << "the last one bought";
  EXPECT_TRUE(Item(7).isChosen());
  EXPECT_FALSE(Item(3).isChosen());
  // Fetched once and kept, because each call returns just the events since the one before.
  const std::vector<std::string> events = Events();
  EXPECT_TRUE(Has(events, "Buy_Skin"));
  EXPECT_TRUE(Has(events, "Buy_Skin_3"));
  EXPECT_TRUE(Has(events, "Buy_Skin_7"));
  EXPECT_FALSE(Has(events, "Buy_Skin_11"));

  TapWidget("UI Root/Shop/Back");
  TapWidget("UI Root/Start Window/Draw Mode/Start");
  ASSERT_EQ(mc->state, State::Game);
  // The figure is looked up in the level just loaded, not in the shop preview, so this checks that
  // the choice reaches the hero through the store.
  auto* hero = mc->level()->gameObject().GetComponentInChildren<QW_PlayerSkin>();
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->appliedSkin(), 7);
  const ink::Renderer* torso = hero->renderer.get();
  ASSERT_TRUE(torso && torso->sharedMaterial());
  // Skin 7 shows in two ways: the torso's shared material and an accessory that is switched on
  // under the head.
  EXPECT_EQ(torso->sharedMaterial()->path, "Skins/Blue");
  EXPECT_TRUE(Active(hero->gameObject().Path() + "/Body/Head/Glasses"));
}

TEST_F(ShopTest, AVideoSkinCountsItsVideosDownAndIsWornWhenTheLastOneEnds) {
  OpenGame(0);
  OpenShop();
  TapCell(6);  // two videos
  ASSERT_EQ(Offers(), std::vector<std::string>{"Video"});
  for (int watched = 1; watched <= 2; ++watched) {
    SCOPED_TRACE(watched);
    videos->ready = true;
    Frame(40);  // the checker sees the video
    TapWidget("UI Root/Shop/Actions/Video");
    ASSERT_TRUE(videos->showing);
    EXPECT_TRUE(Active("UI Root/Shop/Actions/Video/Buffering")) << "busy until the next check";
    videos->Finish(true);
    // After the first video one of the two is left. After the second the lock is open, so the
    // counter is not read any more.
    if (watched < 2) {
      EXPECT_EQ(Text(Cell(6) + "/Lock/Overlay/Videos/Count"), "1");
    }
  }
  EXPECT_FALSE(Item(6).isLocked());
  EXPECT_EQ(QW_Shop::curChosenItem(*engine), 6);
  EXPECT_TRUE(Item(6).isChosen());
  EXPECT_EQ(Preview().appliedSkin(), 6);
  const std::vector<std::string> events = Events();
  EXPECT_TRUE(Has(events, "AD_Skin"));
  EXPECT_TRUE(Has(events, "AD_Skin_6"));
}

TEST_F(ShopTest, ThePreviewTurnsByDragAndWhileATurnButtonIsHeld) {
  OpenGame(0);
  OpenShop();
  QW_ShopPlayerRotation& turner = *shop->rotation;
  // 100 means that a drag across the whole screen width turns the figure by 100 degrees, which
  // gives round numbers below.
  turner.speedRotate = 100;
  ink::Transform& point = turner.rotatePoint->transform();
  // Degrees turned about the up axis since `from` (0..360).
  auto turnedSince = [&](const ink::Quaternion& from) {
    // The rotation since the start, reduced to its angle about the up axis; this holds because the
    // figure turns about that axis alone. Negative results get 360 added, so -160 reads as 200,
    // the value the hold test expects.
    const ink::Quaternion q = glm::inverse(from) * point.localRotation();
    float degrees = 2 * std::atan2(q.y, q.w) * ink::kRad2Deg;
    return degrees < 0 ? degrees + 360 : degrees;
  };
  const ink::Quaternion start = point.localRotation();

  const ink::Vector2 centre = WidgetCenter("UI Root/Shop/Preview Area");
  Down(centre);
  Frame();
  // The drag is made in two steps of a quarter width with a frame after each, so the turns have to
  // add up: 25 + 25 = 50 degrees.
  Move(centre - ink::Vector2(kWidth / 4.0f, 0));
  Frame();
  Move(centre - ink::Vector2(kWidth / 2.0f, 0));
  Frame();
  Up(centre - ink::Vector2(kWidth / 2.0f, 0));
  Frame();
  EXPECT_NEAR(turnedSince(start), 50, 0.5) << "half the width to the left: +50 degrees";

  auto* hold = engine->Find("UI Root/Shop/Turn Left")->GetComponent<QW_ShopBtnRotate>();
  hold->rotateSpeed = 100;
  const ink::Quaternion before = point.localRotation();
  // The press is sent to the component itself. 60 frames of 1/30 second make two seconds, and the
  // release stops the turning before the angle is read.
  hold->OnPress(true);
  Frame(60);
  hold->OnPress(false);
  Frame();
  EXPECT_NEAR(turnedSince(before), 200, 0.5) << "two seconds at 100 degrees a second";
}

TEST_F(ShopTest, WithVideosOffTheVideoCellsAreHiddenAndTheOthersKeepTheirIndexes) {
  OpenGame(0);
  // Switched off after the scene has loaded but before the shop opens for the first time, which is
  // when the cells are made.
  DisableAds_Main::Instance()->isVideo = false;
  OpenShop();
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const LockItem* lock = Item(i).lockItem.get();
    // Both parts are needed: a cell counts as a video cell only if its lock is of the video type
    // and it starts locked.
    const bool video = lock->typeLock == TypeOfLock::ADS && lock->isLockOnStart;
    EXPECT_EQ(Active(Cell(i)), !video);
    // Hidden cells keep their place in the list, so an index still means the same skin in the
    // prefs and the analytics.
    EXPECT_EQ(Item(i).itemIndex(), i);
  }
}

TEST_F(ShopTest, AStoredSkinOutsideTheShopIsReportedAndSkinZeroIsWorn) {
  // Set up before the scene loads, because the stored skin is checked and reported during loading.
  ink::LogCapture log;
  // The shop has 12 skins, 0 to 11, so 40 is outside it.
  OpenGame(0, [](ink::PrefsStore& prefs) { prefs.SetInt(QW_Shop::kChosenItemKey, 40); });
  EXPECT_TRUE(log.ContainsPart("the stored skin 40"));
  // The fallback is in force before the shop has been opened, so a player who goes straight to a
  // level gets skin 0 too.
  EXPECT_EQ(QW_Shop::curChosenItem(*engine), 0);
  OpenShop();
  EXPECT_TRUE(Item(0).isChosen());
  TapWidget("UI Root/Shop/Back");
  TapWidget("UI Root/Start Window/Draw Mode/Start");
  auto* hero = mc->level()->gameObject().GetComponentInChildren<QW_PlayerSkin>();
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->appliedSkin(), 0);
}

}  // namespace
}  // namespace inkpaw::test
