// Daily rewards across runs of the built program: each run opens the game scene at a device time
// (--now), and the player taps the calendar's claim button in the bonus panel that opened by
// itself. What a run paid shows in its trace (the "Take_Day" events, the coins) and in the store.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/date_time.h"
#include "platform/data/prefs_store.h"
#include "tests/src/run_program.h"

namespace {

namespace fs = std::filesystem;
using inkpaw::test::ProgramTest;
using inkpaw::test::ReadTrace;
using inkpaw::test::RunProgram;

const std::string kPanel = "UI Root/Bonus Panel/Card/";
constexpr const char* kClaim = "Pages/Content/Daily/Claim";

class DailyRewardsProgramTest : public ProgramTest {
 protected:
  struct Paid {
    std::vector<std::string> events;  // "Take_Day<i>" sent by the run
    int coins = 0;                    // the balance at the end of the run
  };

  struct Tap {
    double t;
    std::string widget;  // under the panel's card, or a whole path from "UI Root/"
  };
  // A run of 3 s at `now` with taps on the panel's widgets.
  Paid Run(const std::string& now, const std::vector<Tap>& taps, const std::string& run) {
    const fs::path input = dir_ / (run + ".jsonl");
    std::ofstream out(input);
    for (const Tap& tap : taps) {
      const std::string path =
          tap.widget.starts_with("UI Root/") ? tap.widget : kPanel + tap.widget;
      out << "{\"t\":" << tap.t << ",\"tap\":{\"widget\":\"" << path << "\"}}\n";
    }
    out.close();
    const fs::path trace = dir_ / (run + ".trace");
    EXPECT_EQ(RunProgram({"--headless", "--frames", "90", "--scene", "Game", "--data-dir",
                          (dir_ / "data").string(), "--now", now, "--input", input.string(),
                          "--trace", trace.string()}),
              0);
    Paid paid;
    for (const auto& r : ReadTrace(trace)) {
      const std::string kind = r.value("kind", "");
      if (kind == "analytics" && r.value("event", "").starts_with("Take_Day"))
        paid.events.push_back(r.value("event", ""));
      if (kind == "coins") paid.coins = r.value("currency", -1);
    }
    return paid;
  }
  // A tap on the claim button 1 s after the start.
  Paid Claim(const std::string& now, const std::string& run) {
    return Run(now, {{1.0, kClaim}}, run);
  }

  ink::PrefsStore& Store() {
    store_.emplace();
    fs::create_directories(dir_ / "data");
    EXPECT_TRUE(store_->Open(dir_ / "data/prefs.db"));
    return *store_;
  }
  void CloseStore() {
    if (store_) store_->Save();
    store_.reset();
  }

  std::optional<ink::PrefsStore> store_;
};

// One player's fortnight, run after run in one data folder: each row is a start of the game at a
// device time and a tap on the claim button.
TEST_F(DailyRewardsProgramTest, OneClaimALocalDayInOrderAndAMissedDayStartsAgain) {
  struct Row {
    const char* now;
    const char* why;
    std::vector<std::string> events;
    int coins;
  };
  const Row rows[] = {
      {"2026-12-23T15:00:00", "first start: day 1", {"Take_Day0"}, 100},
      {"2026-12-23T23:00:00", "the same day again pays nothing", {}, 100},
      {"2026-12-24T10:00:00", "the next local day: day 2", {"Take_Day1"}, 250},
      {"2026-12-23T12:00:00", "the clock turned back pays nothing", {}, 250},
      {"2026-12-24T23:59:00", "day 2 again, later that day", {}, 250},
      {"2026-12-25T00:00:30", "just past midnight: day 3", {"Take_Day2"}, 500},
      {"2026-12-27T09:00:00", "a day missed: back to day 1", {"Take_Day0"}, 600},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.now) + ": " + row.why);
    Paid paid = Claim(row.now, row.now);
    EXPECT_EQ(paid.events, row.events);
    if (!row.events.empty()) {
      EXPECT_EQ(paid.coins, row.coins);
    }
  }
  ink::PrefsStore& store = Store();
  EXPECT_EQ(store.GetInt("shopcurrency", -1), 600);
  EXPECT_EQ(store.GetInt("DailyRewardDay", -1), 0);
  EXPECT_EQ(store.GetInt("DailyRewardDay_0", 0), 1);
  EXPECT_FALSE(store.HasKey("DailyRewardDay_1"));
  EXPECT_FALSE(store.HasKey("DailyRewardDay_2"));
  // The next claim opens at the next local midnight (with the claim's fraction of a second).
  std::optional<ink::DateTime> next =
      ink::DateTime::FromStoredString(store.GetString("DailyRewardLastClaimDate"));
  ASSERT_TRUE(next.has_value());
  EXPECT_LT(std::abs((*next - ink::DateTime(2026, 12, 28)).TotalSeconds()), 1.0);
}

// The week's last day is the bonus day, paid in coins; the day after it the week starts again.
TEST_F(DailyRewardsProgramTest, TheBonusDayPaysCoinsAndTheWeekStartsAgainAfterIt) {
  {
    ink::PrefsStore& store = Store();
    store.SetInt("shopcurrency", 1000);
    store.SetInt("DailyRewardDay", 5);
    for (int i = 0; i <= 5; ++i) store.SetInt("DailyRewardDay_" + std::to_string(i), 1);
    store.SetString("DailyRewardLastClaimDate", ink::DateTime(2026, 12, 30).ToStoredString());
    CloseStore();
  }
  Paid bonus = Claim("2026-12-30T08:00:00", "bonus");
  EXPECT_EQ(bonus.events, std::vector<std::string>{"Take_Day6"});
  EXPECT_EQ(bonus.coins, 2500);

  Paid again = Claim("2026-12-31T08:00:00", "again");
  EXPECT_EQ(again.events, std::vector<std::string>{"Take_Day0"});
  EXPECT_EQ(again.coins, 2600);
  ink::PrefsStore& store = Store();
  EXPECT_FALSE(store.HasKey("DailyRewardDay_6"));
  EXPECT_EQ(store.GetInt("DailyRewardDay_0", 0), 1);
}

// The next day opens while the game runs: claimed before midnight, claimed again just after.
TEST_F(DailyRewardsProgramTest, TheNextDayOpensAtMidnightWhileTheGameRuns) {
  // Day 1 claimed at 23:59:59, day 2 tapped at 00:00:00.5, before the first claim's panel
  // closes (two seconds after it).
  Paid paid = Run("2026-12-23T23:59:58", {{1.0, kClaim}, {2.5, kClaim}}, "midnight");
  EXPECT_EQ(paid.events, (std::vector<std::string>{"Take_Day0", "Take_Day1"}));
}

// The player closes the panel that opened by itself and opens it again from the start menu.
TEST_F(DailyRewardsProgramTest, TheStartMenusBonusButtonOpensThePanelAgain) {
  EXPECT_EQ(
      Run("2026-12-23T10:00:00",
          {{0.4, "Close"}, {0.8, "UI Root/Start Window/Bonus Button"}, {1.3, kClaim}}, "reopened")
          .events,
      std::vector<std::string>{"Take_Day0"});
}

// The panel's tab is kept across runs, except that the panel opening by itself for a waiting
// reward shows the calendar: a run that ended on the roulette opens on the calendar the next time a
// reward waits, and on the roulette when the player opens the panel after the claim.
TEST_F(DailyRewardsProgramTest, ThePanelOpensOnTheTabLastLookedAtUnlessARewardWaits) {
  EXPECT_EQ(Run("2026-12-23T10:00:00", {{1.0, "Tabs/Roulette"}}, "roulette").events,
            std::vector<std::string>{});
  EXPECT_EQ(Store().GetInt("WindowSwipe__LastWindowIndex_", -1), 1);
  CloseStore();

  EXPECT_EQ(Claim("2026-12-23T10:05:00", "claim on the calendar").events,
            std::vector<std::string>{"Take_Day0"});
  EXPECT_EQ(
      Run("2026-12-23T10:10:00",
          {{0.4, "UI Root/Start Window/Bonus Button"}, {1.0, "Tabs/Roulette"}}, "to the wheel")
          .events,
      std::vector<std::string>{});
  CloseStore();
  Run("2026-12-23T10:20:00", {{0.4, "UI Root/Start Window/Bonus Button"}}, "reopened");
  EXPECT_EQ(Store().GetInt("WindowSwipe__LastWindowIndex_", -1), 1) << "opened on the wheel";
}

}  // namespace
