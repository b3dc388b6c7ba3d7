// Time-based items: the stored last use against the device clock, the filling indicator, the
// timer text, availability after the cooldown, and stored values that cannot be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "tests/economy/tbi_fixture.h"

namespace inkpaw::test {
namespace {

// Counts UpdateEffect calls.
class EffectCountingItem : public TimeBasedItem {
 public:
  // Runs in step with the base class through the override below, so a test can tell how often and
  // at which frame the item reported a change.
  int effects = 0;
  void UpdateEffect() override { ++effects; }
};

class TimeBasedItemTest : public TimeBasedItemTestBase {};

// In each row the scene flag is the opposite of the expected result, so a pass shows that the
// stored use overrides what the scene says.
TEST_F(TimeBasedItemTest, StoredLastUseDecidesAvailabilityFillAndTimer) {
  struct Case {
    const char* what;
    float cooldown;
    double usedSecondsAgo;
    bool sceneAvailable;
    bool available;
    // A cooling item starts at 0 whatever time has passed; the real share of the cooldown appears
    // only with the first frame.
    float fillAtStart;  // after CheckLastTimeOnStart
    float fillAfterFrame;
    std::string timer;
  };
  // Fill is elapsed time over cooldown and the timer shows what is left: 1800 of 7200 s gives 0.25
  // and 5400 s, "1h:30m". A use 1800 s in the future counts as -1800 s elapsed, so the fill stays
  // at 0 and 3600 + 1800 = 5400 s remain. Elapsed time equal to the cooldown already counts as
  // over.
  const std::vector<Case> cases = {
      {"30 minutes of an hour", 3600, 1800, true, false, 0, 0.5f, "30m:00s"},
      {"2 hours ago", 3600, 7200, false, true, 1, 1, kUntouched},
      {"5400 s left", 7200, 1800, true, false, 0, 0.25f, "1h:30m"},
      {"clock set back 30 min", 3600, -1800, true, false, 0, 0, "1h:30m"},
      {"exactly the cooldown", 600, 600, false, true, 1, 1, kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEconomyStatics();
    Open(DataRoot());
    // Must come before StoreUse, which works out the stored moment from the clock's current time.
    StartClock();
    StoreUse("quick", 1, c.usedSecondsAgo);
    auto& item = MakeItem<TimeBasedItem>("quick", 1, [&](TimeBasedItem& i) {
      i.timeBetweenOperations = c.cooldown;
      i.available = c.sceneAvailable;
    });

    item.CheckLastTimeOnStart();
    EXPECT_EQ(item.available, c.available);
    EXPECT_FLOAT_EQ(indicator->fillAmount(), c.fillAtStart);
    EXPECT_EQ(label->text, kUntouched) << "the timer is written by the frame step only";

    // The clock stands still, so three frames must give the same result as one.
    Frame(3);
    EXPECT_EQ(item.available, c.available);
    EXPECT_FLOAT_EQ(indicator->fillAmount(), c.fillAfterFrame);
    EXPECT_EQ(label->text, c.timer);
    // The difference keeps its sign: the row with the clock set back expects -1800.
    EXPECT_NEAR(item.Difference().TotalSeconds(), c.usedSecondsAgo, 1e-3);
  }
}

TEST_F(TimeBasedItemTest, CooldownRunsOutOnTheDeviceClockAndTellsTheSubclass) {
  StoreUse("quick", 2, 0);
  auto& item = MakeItem<EffectCountingItem>("quick", 2, [](EffectCountingItem& i) {
    i.timeBetweenOperations = 100;
    i.available = true;
  });
  EXPECT_EQ(item.effects, 1) << "when created";
  Advance(1);  // the stored use must differ from the start moment to count
  Frame();
  EXPECT_EQ(item.effects, 2) << "on the first frame";
  EXPECT_FALSE(item.available);

  // 1 + 59 = 60 of 100 s have passed, so the fill is 0.6 and 40 s are left.
  Advance(59);
  Frame();
  EXPECT_NEAR(indicator->fillAmount(), 0.6f, 1e-4);
  EXPECT_EQ(label->text, "0m:40s");
  // At 99.5 s the half second left is shown as zero, yet the item is still unavailable:
  // availability follows the exact time, not the rounded text. The 30 frames also show that
  // UpdateEffect is not called on every frame.
  Advance(39.5);
  Frame(30);
  EXPECT_FALSE(item.available);
  EXPECT_EQ(label->text, "0m:00s");
  EXPECT_EQ(item.effects, 2);

  // Reaches exactly 100 s; the switch to available brings the third and last UpdateEffect call.
  Advance(0.5);
  Frame();
  EXPECT_TRUE(item.available);
  EXPECT_FLOAT_EQ(indicator->fillAmount(), 1);
  EXPECT_EQ(item.effects, 3);
  // Puts the marker text back, so that any later write to the label would show.
  label->SetText(kUntouched);
  Advance(1000);
  Frame(5);
  EXPECT_EQ(label->text, kUntouched) << "an available item leaves the label alone";
  EXPECT_EQ(item.effects, 3);
}

TEST_F(TimeBasedItemTest, NeverUsedItemKeepsSceneValueAndCountsFromEachStart) {
  for (bool sceneAvailable : {true, false}) {
    SCOPED_TRACE(sceneAvailable ? "available in the scene" : "unavailable in the scene");
    ResetEconomyStatics();
    Open(DataRoot());
    StartClock();
    // Called twice per pass, for the first start and for the restart, with the same key and scene
    // value.
    auto make = [&] {
      return &MakeItem<TimeBasedItem>("never", 0, [&](TimeBasedItem& i) {
        i.timeBetweenOperations = 3600;
        i.available = sceneAvailable;
      });
    };
    TimeBasedItem* item = make();
    Frame();
    EXPECT_EQ(item->available, sceneAvailable);
    // With no stored use, the moment of the start stands in as the last use, so the cooldown runs
    // from there.
    EXPECT_EQ(item->OldDate(), kStart);

    Advance(3599);
    Frame();
    EXPECT_EQ(item->available, sceneAvailable);
    // Only a cooling item writes its timer, so the text is checked for that case alone.
    if (!sceneAvailable) {
      EXPECT_EQ(label->text, "0m:01s");
    }
    Advance(1);
    Frame();
    EXPECT_TRUE(item->available);
    EXPECT_FALSE(ink::PrefsOf(*engine).HasKey("TBI_time_never_0"))
        << "nothing is stored until a use";

    // The next start of the game counts from that start again.
    engine->DestroyImmediate(item->gameObject());
    // The clock now stands at kStart + 3600 s. The new item takes its scene value again, although
    // the previous one had become available, and its last use is the new start, not kStart.
    item = make();
    Frame();
    EXPECT_EQ(item->available, sceneAvailable);
    EXPECT_EQ(item->OldDate(), engine->clock().Now());
  }
}

TEST_F(TimeBasedItemTest, UseIsStoredAndCountsAcrossARestart) {
  auto& item = MakeItem<TimeBasedItem>("quick", 3, [](TimeBasedItem& i) {
    i.timeBetweenOperations = 3600;
    i.available = true;
  });
  Frame();
  // Moves the use away from kStart, which OldDate would return for an item that was never used.
  Advance(10);
  // The test clears the flag itself, then UpdateLastTime records the current clock time both in
  // the item and in the prefs.
  item.available = false;
  item.UpdateLastTime();

  const ink::DateTime used = kStart.AddSeconds(10);
  EXPECT_EQ(item.OldDate(), used);
  const auto stored =
      ink::DateTime::FromStoredString(ink::PrefsOf(*engine).GetString("TBI_time_quick_3"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, used);
  EXPECT_LT(stored->ToBinary(), 0) << "a local date-time";

  // The game closed and started again 45 minutes later.
  engine->DestroyImmediate(item.gameObject());
  Advance(2700);
  // The scene value is available again, so the unavailable result below can come only from the
  // stored use: 2700 of 3600 s is 0.75, with 900 s left.
  auto& again = MakeItem<TimeBasedItem>("quick", 3, [](TimeBasedItem& i) {
    i.timeBetweenOperations = 3600;
    i.available = true;
  });
  Frame();
  EXPECT_FALSE(again.available);
  EXPECT_FLOAT_EQ(indicator->fillAmount(), 0.75f);
  EXPECT_EQ(label->text, "15m:00s");
}

TEST_F(TimeBasedItemTest, UnreadableStoredUseIsReportedAndTakenAsNeverUsed) {
  // Among these are text with leading digits, a number too large for 64 bits, and a plain "1",
  // which is a number but still not accepted as a date-time.
  for (const char* text : {"", "soon", "12abc", "99999999999999999999", "1"}) {
    SCOPED_TRACE(std::string("stored \"") + text + "\"");
    ResetEconomyStatics();
    Open(DataRoot());
    StartClock();
    ink::PrefsOf(*engine).SetString("TBI_time_bad_4", text);
    // Has to exist before the item does, or a report made while the item wakes would be missed.
    ink::LogCapture log;
    auto& item = MakeItem<TimeBasedItem>("bad", 4, [](TimeBasedItem& i) { i.available = true; });
    // Two frames with an expected count of one show that the report is not repeated.
    Frame(2);
    EXPECT_TRUE(item.available);
    EXPECT_FLOAT_EQ(indicator->fillAmount(), 1) << "left as the scene has it";
    EXPECT_EQ(log.Count("TimeBasedItem 'Bonus': the last use stored under TBI_time_bad_4 is not a "
                        "valid date-time (\"" +
                        std::string(text) + "\"); taken as never used"),
              1);
  }

  // A key of another type reads as no text at all.
  ink::PrefsOf(*engine).SetInt("TBI_time_bad_5", 42);
  ink::LogCapture log;
  // Unavailable this time, where the loop used available: an unreadable use leaves either scene
  // value as it is.
  auto& item = MakeItem<TimeBasedItem>("bad", 5, [](TimeBasedItem& i) { i.available = false; });
  Frame();
  EXPECT_FALSE(item.available);
  EXPECT_TRUE(log.ContainsPart("stored under TBI_time_bad_5 is not a valid date-time"));
}

TEST_F(TimeBasedItemTest, MissingIndicatorIsReportedOnceAndTheCooldownStillEnds) {
  StoreUse("bare", 0, 30);
  ink::LogCapture log;
  auto& item = MakeItem<TimeBasedItem>("bare", 0, [](TimeBasedItem& i) {
    i.timeBetweenOperations = 60;
    // Setup runs after MakeItem has assigned the widgets, so this reset is what leaves the item
    // without an indicator.
    i.timeIndicator.Reset();
  });
  Frame(5);
  EXPECT_FALSE(item.available);
  // 30 s before the start plus 30 s now make up the 60 s cooldown.
  Advance(30);
  Frame();
  EXPECT_TRUE(item.available);
  EXPECT_EQ(log.Count("TimeBasedItem 'Bonus' (TBI_time_bare_0): timeIndicator is not set"), 1);
}

// Both elapsed time and cooldown are 0, so a plain division for the fill would be 0 / 0; the
// expected result is a full indicator and an available item.
TEST_F(TimeBasedItemTest, ZeroCooldownIsOverAtOnce) {
  StoreUse("zero", 0, 0);
  auto& item = MakeItem<TimeBasedItem>("zero", 0, [](TimeBasedItem& i) {
    i.timeBetweenOperations = 0;
    i.available = false;
  });
  Frame();
  EXPECT_TRUE(item.available);
  EXPECT_FLOAT_EQ(indicator->fillAmount(), 1);
}

}  // namespace
}  // namespace inkpaw::test
