// A rewarded video asked for in the game, end to end through the built program and its local ad
// network: the skip button's video, watched to its end, pays its reward (the level is skipped)
// exactly once; closed early, it pays nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/src/run_program.h"

namespace {

namespace fs = std::filesystem;
using inkpaw::test::ProgramTest;
using inkpaw::test::ReadTrace;
using inkpaw::test::RunProgram;
using Json = nlohmann::json;

constexpr const char* kSkip = R"({"t":2.5,"tap":{"widget":"UI Root/Game Window/Top Bar/Skip"}})";

class RewardedVideoProgramTest : public ProgramTest {
 protected:
  std::vector<Json> Play(const std::vector<std::string>& script, int frames,
                         std::vector<std::string> extra = {}) {
    std::ofstream(dir_ / "input.jsonl") << [&] {
      std::string text;
      for (const std::string& line : script) text += line + "\n";
      return text;
    }();
    std::vector<std::string> args = {"--headless",
                                     "--frames",
                                     std::to_string(frames),
                                     "--data-dir",
                                     (dir_ / "data").string(),
                                     "--level",
                                     "Levels/Puzzle/Level1",
                                     "--input",
                                     (dir_ / "input.jsonl").string(),
                                     "--trace",
                                     (dir_ / "trace.jsonl").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunProgram(args), 0);
    return ReadTrace(dir_ / "trace.jsonl");
  }
  static int Count(const std::vector<Json>& trace, const std::string& kind,
                   const std::string& key = "", const std::string& value = "") {
    int n = 0;
    for (const Json& r : trace)
      if (r.value("kind", "") == kind && (key.empty() || r.value(key, "") == value)) ++n;
    return n;
  }
};

TEST_F(RewardedVideoProgramTest, AVideoWatchedToItsEndPaysItsHandlersOnce) {
  // The video counts down 5 s from the tap, then its close button ends it.
  auto trace = Play({kSkip, R"({"t":8.5,"tap":{"widget":"Ad Overlay/Card/Close"}})"}, 400);
  EXPECT_EQ(Count(trace, "ad", "event", "displayed"), 1);
  EXPECT_EQ(Count(trace, "ad", "event", "reward"), 1);
  int handlers = -1;
  for (const Json& r : trace)
    if (r.value("kind", "") == "ad_reward") handlers = r.value("handlers", -1);
  EXPECT_EQ(handlers, 2);  // the skip item and the reward sound
  // The reward skipped the level: one accepted win of type Win_Skip.
  int skips = 0;
  for (const Json& r : trace)
    if (r.value("kind", "") == "game_over" && r.value("accepted", false))
      skips += r.value("type", "") == "Win_Skip";
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(Count(trace, "analytics", "event", "AD_Skip"), 1);
}

TEST_F(RewardedVideoProgramTest, AVideoClosedEarlyPaysNothing) {
  auto trace = Play({kSkip, R"({"t":4.0,"tap":{"widget":"Ad Overlay/Card/Close"}})"}, 300);
  EXPECT_EQ(Count(trace, "ad", "event", "displayed"), 1);
  EXPECT_EQ(Count(trace, "ad", "event", "hidden"), 1);
  EXPECT_EQ(Count(trace, "ad", "event", "reward"), 0);
  EXPECT_EQ(Count(trace, "game_over"), 0);
}

// The video buttons follow the availability checks: with nothing to show, the skip button is
// switched off (a turning gear in place of its play sign), so a tap offers no video and meets no
// refusal.
TEST_F(RewardedVideoProgramTest, WithNothingToShowTheSkipButtonIsOffAndATapAsksForNothing) {
  auto trace = Play({kSkip}, 120, {"--set", "ads.fillRate=0"});
  EXPECT_EQ(Count(trace, "ad", "event", "displayed"), 0);
  EXPECT_GE(Count(trace, "ad", "event", "loadFailed"), 1);
  EXPECT_EQ(Count(trace, "window", "event", "open"), 0);
  EXPECT_EQ(Count(trace, "vibrate"), 1);  // the start-up buzz only
}

}  // namespace
