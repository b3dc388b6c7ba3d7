// What the player earns is not shown behind an ad: the coins of a win and the next level come
// once the interstitial of the continue, or the video of a bonus, has closed.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/src/run_program.h"

namespace {

namespace fs = std::filesystem;
using inkpaw::test::ProgramTest;
using inkpaw::test::ReadAll;
using inkpaw::test::ReadTrace;
using inkpaw::test::RunProgram;
using Json = nlohmann::json;

class AdCoveredRewardsProgramTest : public ProgramTest {
 protected:
  // Plays `level` with `script` on a fresh store and returns the frames of what matters: the
  // full-screen ad's display and close, the level built after `level`, the first coin change.
  struct Frames {
    int64_t displayed = -1, hidden = -1, nextLevel = -1, coins = -1;
  };
  Frames Play(const std::string& level, const std::string& script, int frames) {
    std::ofstream(dir_ / "input.jsonl") << script;
    EXPECT_EQ(
        RunProgram({"--headless", "--frames", std::to_string(frames), "--data-dir",
                    (dir_ / "data").string(), "--level", level, "--input",
                    (dir_ / "input.jsonl").string(), "--trace", (dir_ / "trace.jsonl").string()}),
        0);
    Frames f;
    for (const Json& r : ReadTrace(dir_ / "trace.jsonl")) {
      const std::string kind = r.value("kind", "");
      const int64_t frame = r.value("frame", int64_t{-1});
      const std::string event = r.value("event", "");
      if (kind == "ad" && r.value("format", "") != "banner" && f.displayed < 0 &&
          event == "displayed")
        f.displayed = frame;
      if (kind == "ad" && r.value("format", "") != "banner" && f.hidden < 0 && event == "hidden")
        f.hidden = frame;
      if (kind == "level" && event == "built" && r.value("path", "") != level && f.nextLevel < 0)
        f.nextLevel = frame;
      if (kind == "coins" && r.value("currency", 0) > 0 && f.coins < 0) f.coins = frame;
    }
    return f;
  }
};

TEST_F(AdCoveredRewardsProgramTest, TheFirstContinuesCoinsAndNextLevelWaitForItsInterstitial) {
  const std::string script = ReadAll("assets/resources/Levels/Draw/Level1.solution.jsonl") +
                             R"({"t":15.5,"tap":{"widget":"UI Root/Win Window/Card/Continue"}})"
                             "\n"
                             R"({"t":19.5,"tap":{"widget":"Ad Overlay/Card/Close"}})"
                             "\n";
  const Frames f = Play("Levels/Draw/Level1", script, 720);
  ASSERT_GT(f.displayed, 0) << "no interstitial at the first continue";
  ASSERT_GT(f.hidden, f.displayed);
  EXPECT_GE(f.nextLevel, f.hidden);
  EXPECT_GT(f.coins, f.hidden);  // the fly-in plays, and the coins arrive, after the ad
}

TEST_F(AdCoveredRewardsProgramTest, ASkippedLevelsNextLevelWaitsForItsVideoToClose) {
  // The skip video grants its reward 5 s after the tap and is closed 2 s later.
  const std::string script = R"({"t":2.5,"tap":{"widget":"UI Root/Game Window/Top Bar/Skip"}})"
                             "\n"
                             R"({"t":10.5,"tap":{"widget":"Ad Overlay/Card/Close"}})"
                             "\n";
  const Frames f = Play("Levels/Puzzle/Level1", script, 400);
  ASSERT_GT(f.hidden, f.displayed);
  EXPECT_GE(f.nextLevel, f.hidden);
}

}  // namespace
