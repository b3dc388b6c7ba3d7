// Hearts across restarts of the built program: the moment it was left is stored when it quits,
// and the next start, with the device clock later, counts the time away.

#include <gtest/gtest.h>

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

constexpr const char* kCount = "QW_HeartsController_countHearts";
constexpr const char* kTimer = "QW_HeartsController_currentTimer";
constexpr const char* kLeft = "QW_HeartsController_OfflineTimeValue";

class HeartsProgramTest : public ProgramTest {
 protected:
  // One second of the game scene in the start menu (opened at once, without the loading screen),
  // with the device clock starting at `now`.
  int RunAt(const std::string& now, const std::string& run) {
    return RunProgram({"--headless", "--frames", "30", "--scene", "Game", "--data-dir",
                       (dir_ / "data").string(), "--now", now, "--trace",
                       (dir_ / (run + ".trace")).string()});
  }
  // The hearts records of a run: {count, change} pairs.
  std::vector<std::pair<int, int>> HeartChanges(const std::string& run) {
    std::vector<std::pair<int, int>> out;
    for (const auto& r : ReadTrace(dir_ / (run + ".trace")))
      if (r.value("kind", "") == "hearts")
        out.emplace_back(r.value("count", -1), r.value("change", 0));
    return out;
  }
  void Seed(int count, float timer, const ink::DateTime& left) {
    fs::create_directories(dir_ / "data");
    ink::PrefsStore store;
    ASSERT_TRUE(store.Open(dir_ / "data/prefs.db"));
    store.SetInt(kCount, count);
    store.SetFloat(kTimer, timer);
    store.SetString(kLeft, left.ToStoredString());
    store.Save();
  }
  struct Stored {
    int count;
    float timer;
    std::string left;
  };
  Stored Read() {
    ink::PrefsStore store;
    EXPECT_TRUE(store.Open(dir_ / "data/prefs.db"));
    return {store.GetInt(kCount, -1), store.GetFloat(kTimer, -1), store.GetString(kLeft)};
  }
};

TEST_F(HeartsProgramTest, TheNextStartCountsTheTimeSinceTheLastRunQuit) {
  ASSERT_EQ(RunAt("2026-12-23T10:00:00", "first"), 0);
  Stored first = Read();
  EXPECT_EQ(first.count, 3);
  EXPECT_NEAR(first.timer, 299, 0.1);
  // Left one second after the start, at quitting.
  EXPECT_EQ(first.left, ink::DateTime(2026, 12, 23, 10, 0, 1).ToStoredString());
  EXPECT_EQ(HeartChanges("first").front(), std::make_pair(3, 0));

  // 359 s later: the 299 s left ran out 60 s ago, so one heart and 240 s to the next.
  ASSERT_EQ(RunAt("2026-12-23T10:06:00", "second"), 0);
  EXPECT_EQ(HeartChanges("second").front(), std::make_pair(4, 1));
  Stored second = Read();
  EXPECT_EQ(second.count, 4);
  EXPECT_NEAR(second.timer, 239, 0.1);
}

TEST_F(HeartsProgramTest, TimeAwayFromAStoredStateGivesTheHeartsEarned) {
  struct Case {
    int count;
    double away;
    int expectedCount;
    float expectedTimer;  // after the run's own second
  };
  const ink::DateTime left(2026, 12, 23, 10, 0, 0);
  for (const Case& c : {Case{2, 1000, 5, 300}, Case{1, 1000, 4, 199}, Case{3, 100, 3, 199}}) {
    SCOPED_TRACE(::testing::Message() << c.count << " hearts, away " << c.away << " s");
    fs::remove_all(dir_ / "data");
    Seed(c.count, 300, left);
    ASSERT_EQ(RunAt(left.AddSeconds(c.away).ToIsoString(), "run"), 0);
    Stored after = Read();
    EXPECT_EQ(after.count, c.expectedCount);
    EXPECT_NEAR(after.timer, c.expectedTimer, 0.1);
  }
}

}  // namespace
