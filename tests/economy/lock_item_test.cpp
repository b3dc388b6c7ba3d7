// Lock items: the stored state and videos left, the overlay, price and counter, unlocking by
// videos and by coins through the broker, the analytics events, the setter's free items, the
// debug switch, Crystals items, and a stored state that cannot be read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "economy/lock_item.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/ui/label.h"
#include "shell/analytics.h"
#include "tests/economy/economy_fixture.h"
#include "tests/shell/fake_analytics.h"
#include "tests/support/trace_file.h"

namespace inkpaw::test {
namespace {

// Takes lock items from creation to unlock against the coin broker and the ad facade, and reads
// the results back from the item, its displays, the preferences and the analytics trace. MakeItem
// builds a cell with its displays, and WatchFor plays one video through the item's dialog to its
// end. SetUp makes the analytics and the ads but no controller: a test calls MakeController before
// MakeItem, because an item that wakes without a broker does not initialise itself. Items share
// the preferences through their prefix and index, so one made again with the same pair continues
// from the stored state.
class LockItemTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs, so
    // trace.Close() is also reached when the trace never opened.
    ASSERT_TRUE(trace.Open(*engine, "lock_item_trace"));
    engine->AddSystem<FakeAnalytics>();
    Make<Analytics>("Analytics");
    StartAds();
  }
  void TearDown() override {
    trace.Close();
    EconomyTest::TearDown();
  }

  // A lock item with its overlay, price and videos-left displays, as a cell template has them.
  LockItem& MakeItem(TypeOfLock type, int price, int startCountAds, const std::string& prefix) {
    ink::GameObject& cell = engine->CreateObject("Cell " + std::to_string(++cells));
    ink::GameObject& overlay = engine->CreateObject("Overlay", &cell);
    ink::GameObject& priceBox = engine->CreateObject("Price", &overlay);
    ink::GameObject& adsBox = engine->CreateObject("Videos", &overlay);
    auto& priceText = engine->CreateObject("Amount", &priceBox).AddComponent<ink::Label>();
    auto& adsText = engine->CreateObject("Count", &adsBox).AddComponent<ink::Label>();
    // The item sits directly under its cell, so destroying its parent removes it together with its
    // displays. With prefix "cat" and index 3 the state is stored under "catlockitem_3" and the
    // videos left under "catlockitem_3_CountAds".
    return Make<LockItem>(
        "Lock",
        [&](LockItem& l) {
          l.isLockOnStart = true;
          l.ppPrefix = prefix;
          l.itemIndex = 3;
          l.typeLock = type;
          l.price = price;
          l.startCountAds = startCountAds;
          l.localLockUI = &overlay;
          l.currencyContainer = &priceBox;
          l.priceLabel = &priceText;
          l.adsContainer = &adsBox;
          l.currentCountAdsLabelUI = &adsText;
        },
        &cell);
  }
  // Looks at the object's own switch and ignores its parents, so a price box can count as shown
  // under a hidden overlay. A missing object counts as not shown.
  static bool Shown(const ink::Ref<ink::GameObject>& o) { return o && o->activeSelf(); }
  static std::string CountText(const LockItem& l) { return l.currentCountAdsLabelUI->text; }

  // The adapter clears ready at each show, so it is set again for every video. Showing and
  // finishing happen within this call, with no frames in between. A failed ASSERT leaves just this
  // helper, and the calling test goes on.
  void WatchFor(LockItem& item, bool rewarded = true) {
    videos->ready = true;
    item.ShowLockDialog();
    ASSERT_TRUE(videos->showing) << "the request showed a video";
    videos->Finish(rewarded);
  }

  // The analytics events since the last look, in order.
  std::vector<std::string> Events() { return trace.AnalyticsEvents(); }

  ink::PrefsStore& prefs() { return ink::PrefsOf(*engine); }

  TraceFile trace;
  int cells = 0;
};

TEST_F(LockItemTest, AnAdsItemCountsItsVideosDownAcrossARestartAndUnlocksOnTheLast) {
  MakeController();
  LockItem& item = MakeItem(TypeOfLock::ADS, 100, 3, "cat");
  int unlocks = 0, shared = 0;
  item.OnLockItemUnlock.Subscribe([&] { ++unlocks; });
  LockItem::OnLockItemUnlock_Static.Subscribe([&] { ++shared; });
  EXPECT_TRUE(Shown(item.localLockUI));
  EXPECT_FALSE(Shown(item.currencyContainer)) << "no price on an ADS item";
  EXPECT_TRUE(Shown(item.adsContainer));
  EXPECT_EQ(CountText(item), "3");
  EXPECT_EQ(prefs().GetInt("catlockitem_3", -1), 0) << "stored as locked";

  WatchFor(item);
  EXPECT_EQ(CountText(item), "2");
  EXPECT_EQ(prefs().GetInt("catlockitem_3_CountAds"), 2);

  // A new game: the item is made again from the same settings and reads what is stored.
  engine->DestroyImmediate(*item.gameObject().parent());
  // The settings still ask for 3 videos, so the 2 shown below can come only from the stored count.
  LockItem& again = MakeItem(TypeOfLock::ADS, 100, 3, "cat");
  again.OnLockItemUnlock.Subscribe([&] { ++unlocks; });
  EXPECT_EQ(CountText(again), "2");

  WatchFor(again, false);  // closed early: no reward
  EXPECT_EQ(CountText(again), "2");
  WatchFor(again);
  EXPECT_EQ(CountText(again), "1");
  EXPECT_EQ(unlocks, 0);
  WatchFor(again);
  EXPECT_TRUE(again.available());
  EXPECT_FALSE(Shown(again.localLockUI));
  EXPECT_FALSE(Shown(again.adsContainer));
  EXPECT_EQ(prefs().GetInt("catlockitem_3"), 1);
  EXPECT_EQ(unlocks, 1);
  EXPECT_EQ(shared, 1);
  // Four videos were shown, but the one closed early leaves no event: the three rewarded ones give
  // three ShowADS entries, and the last is followed by the unlock.
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"LockItem_cat_3_ShowADS", "LockItem_cat_3_ShowADS",
                                      "LockItem_cat_3_ShowADS", "LockItem_cat_3_Unlock"}));

  // Unlocked stays unlocked, and a later video does not reach it.
  engine->DestroyImmediate(*again.gameObject().parent());
  LockItem& later = MakeItem(TypeOfLock::ADS, 100, 3, "cat");
  EXPECT_TRUE(later.available());
  EXPECT_FALSE(Shown(later.localLockUI));
}

TEST_F(LockItemTest, AMoneyItemIsPaidThroughTheBrokerOnlyWhenTheBalanceAllows) {
  RewardedVideoController& rvc = MakeController(120);
  LockItem& item = MakeItem(TypeOfLock::Money, 150, 1, "skin");
  EXPECT_TRUE(Shown(item.currencyContainer));
  EXPECT_EQ(item.priceLabel->text, "150");
  EXPECT_FALSE(Shown(item.adsContainer));

  item.ShowLockDialog();
  EXPECT_EQ(rvc.currency, 120) << "refused";
  EXPECT_FALSE(item.available());
  EXPECT_TRUE(Shown(item.localLockUI));

  // 120 + 30 = 150 matches the price exactly, so a balance equal to the price is enough, and it
  // ends at 0.
  rvc.AddCurrency(30, false);
  item.ShowLockDialog();
  EXPECT_EQ(rvc.currency, 0);
  EXPECT_TRUE(item.available());
  EXPECT_FALSE(Shown(item.localLockUI));
  EXPECT_EQ(Events(), std::vector<std::string>{"LockItem_skin_3_Unlock"});
}

// A purchase or a video counted is on the disk at once: a game killed right after it keeps both
// the coins spent and the item they bought, and the videos already watched.
TEST_F(LockItemTest, PurchasesAndVideosCountedAreSavedWithNothingLeftPending) {
  const std::filesystem::path store = std::filesystem::path(::testing::TempDir()) /
                                      ("lock_item_save-" + std::to_string(::getpid()) + ".db");
  // A file left by an earlier run with the same process id would bring its stored items along, so
  // it is removed before the store opens. The store opens before any item exists, so that their
  // first writes already go to it.
  std::filesystem::remove(store);
  ASSERT_TRUE(prefs().Open(store));
  RewardedVideoController& rvc = MakeController(200);
  LockItem& bought = MakeItem(TypeOfLock::Money, 150, 1, "save");
  int storedWhenPaid = -1;
  size_t pendingWhenPaid = 99;
  // Looks at the store from inside the coin change event. Checks made after ShowLockDialog returns
  // could not tell whether the item was written before or after the coins were saved.
  RewardedVideoController::OnCurrencyChange.Subscribe([&](int, int, bool) {
    storedWhenPaid = prefs().GetInt("savelockitem_3", -1);
    pendingWhenPaid = prefs().PendingCount();
  });
  bought.ShowLockDialog();
  EXPECT_EQ(rvc.currency, 50);
  EXPECT_EQ(storedWhenPaid, 1) << "the item was stored before the coins were saved";
  EXPECT_EQ(pendingWhenPaid, 0u) << "the coins' save point wrote the item too";

  LockItem& watched = MakeItem(TypeOfLock::ADS, 0, 2, "video");
  WatchFor(watched);
  EXPECT_EQ(prefs().GetInt("videolockitem_3_CountAds"), 1);
  EXPECT_EQ(prefs().PendingCount(), 0u) << "the video counted is saved";
  WatchFor(watched);
  EXPECT_TRUE(watched.available());
  EXPECT_EQ(prefs().PendingCount(), 0u) << "the unlock is saved";
}

TEST_F(LockItemTest, ACrystalsItemShowsItsPriceAndLockAndNothingUnlocksIt) {
  RewardedVideoController& rvc = MakeController(1000);
  LockItem& item = MakeItem(TypeOfLock::Crystals, 300, 1, "skin");
  EXPECT_TRUE(Shown(item.localLockUI));
  EXPECT_TRUE(Shown(item.currencyContainer));
  EXPECT_EQ(item.priceLabel->text, "300");
  // The balance of 1000 covers the price of 300, so the refusal comes from the item's type.
  item.ShowLockDialog();
  EXPECT_FALSE(item.available());
  EXPECT_EQ(rvc.currency, 1000);
}

TEST_F(LockItemTest, TheUnlockAllSwitchStoresEveryLockableItemAsUnlocked) {
  RewardedVideoController& rvc =
      Make<RewardedVideoController>("RVC", [](auto& c) { c.isUnlockAllLockItems = true; });
  LockItem& item = MakeItem(TypeOfLock::Money, 500, 1, "skin");
  EXPECT_TRUE(item.available());
  EXPECT_FALSE(Shown(item.localLockUI));
  rvc.isUnlockAllLockItems = false;
  // Reads the item again with the switch off. It stays available because the switch had its
  // unlocked state stored and did not just override the answer while it was on.
  item.InitLockItem();
  EXPECT_TRUE(item.available()) << "stays unlocked once the switch is off";
}

TEST_F(LockItemTest, TheSetterCopiesLockableEntriesAndMakesTheOthersFree) {
  MakeController();
  LockItem& item = MakeItem(TypeOfLock::ADS, 100, 1, "skin");
  const LockItem_SO locked{.isLockOnStart = true,
                           .ppPrefix = "hat",
                           .itemIndex = 7,
                           .typeLock = TypeOfLock::Money,
                           .price = 250,
                           .startCountAds = 4};
  ASSERT_TRUE(LockItemSetter::Set(&item, &locked, true));
  EXPECT_EQ(item.ppPrefix, "hat");
  EXPECT_EQ(item.itemIndex, 7);
  EXPECT_EQ(item.typeLock, TypeOfLock::Money);
  EXPECT_EQ(item.startCountAds, 4);
  EXPECT_EQ(item.priceLabel->text, "250") << "initialised";
  EXPECT_EQ(prefs().GetInt("hatlockitem_7", -1), 0);

  prefs().DeleteAll();
  // The prefix "hat" and the price 900 must both be ignored: a free item gets the prefix "FREE"
  // and the index -1, and keeps the price of 250 copied before.
  const LockItem_SO open{.isLockOnStart = false, .ppPrefix = "hat", .price = 900};
  ASSERT_TRUE(LockItemSetter::Set(&item, &open, true));
  EXPECT_EQ(item.ppPrefix, "FREE");
  EXPECT_EQ(item.itemIndex, -1);
  EXPECT_EQ(item.price, 250) << "type and price stay";
  EXPECT_TRUE(item.available());
  EXPECT_FALSE(Shown(item.localLockUI));
  EXPECT_FALSE(prefs().HasKey("FREElockitem_-1")) << "a free item reads and writes no key";
  EXPECT_FALSE(LockItemSetter::Set(nullptr, &locked, true));
}

TEST_F(LockItemTest, AStoredStateThatIsNotANumberIsReportedOnceReadAsLockedAndKept) {
  MakeController();
  prefs().SetString("catlockitem_3", "yes");
  prefs().SetFloat("catlockitem_3_CountAds", 1.5f);
  ink::LogCapture log;
  LockItem& item = MakeItem(TypeOfLock::ADS, 100, 2, "cat");
  EXPECT_FALSE(item.available());
  EXPECT_TRUE(Shown(item.localLockUI));
  EXPECT_EQ(CountText(item), "2") << "the videos of a new item";
  item.InitLockItem();
  int errors = 0;
  for (const ink::LogLine& line : log.lines())
    if (line.level == ink::LogLevel::Error) ++errors;
  EXPECT_EQ(errors, 2) << "one line per unreadable key";
  EXPECT_TRUE(log.ContainsPart("\"catlockitem_3\" is not a whole number"));
  EXPECT_EQ(prefs().GetString("catlockitem_3"), "yes") << "not overwritten";

  // Starting from the 2 videos of a new item, the first takes the count to 1 and the second
  // unlocks it, though the stored state cannot be read.
  WatchFor(item);
  WatchFor(item);
  EXPECT_TRUE(item.available()) << "the videos still unlock it";
}

TEST_F(LockItemTest, NoBrokerLeavesTheItemAsItIsAndAMissingOverlayIsAWarning) {
  ink::LogCapture log;
  LockItem& item = MakeItem(TypeOfLock::Money, 100, 1, "skin");
  EXPECT_FALSE(prefs().HasKey("skinlockitem_3")) << "no broker: nothing initialised";
  item.ShowLockDialog();
  EXPECT_FALSE(item.available());

  MakeController(500);
  item.localLockUI.Reset();
  // The item found no broker when it woke and did nothing then, so it has to be initialised by
  // hand now that one exists.
  item.InitLockItem();
  EXPECT_TRUE(log.Contains(ink::LogLevel::Warning, "Item's local LockUI not found!"));
  item.ShowLockDialog();
  EXPECT_TRUE(item.available()) << "everything else works";
}

}  // namespace
}  // namespace inkpaw::test
