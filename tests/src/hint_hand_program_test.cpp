// The onboarding hand played by the built program: it shows on the first level of each mode,
// with the first move of that level's own solution, goes when the player presses on the field,
// and never comes back once the level was won. A level lost twice offers a hint for a video: the
// ghost of its solution's first move, drawn once the video has closed.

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

class HintHandProgramTest : public ProgramTest {
 protected:
  // Plays `level` headless for `frames` frames on the test's store, with its solution when
  // `solved`; the hand's trace records as "onboarding 24", "player acted", ...
  std::vector<std::string> Play(const std::string& level, int frames, bool solved,
                                const std::string& run) {
    const fs::path trace = dir_ / (run + ".trace");
    std::vector<std::string> args = {"--headless",
                                     "--frames",
                                     std::to_string(frames),
                                     "--data-dir",
                                     (dir_ / "data").string(),
                                     "--level",
                                     level,
                                     "--trace",
                                     trace.string()};
    if (solved) {
      args.push_back("--input");
      args.push_back("assets/resources/" + level + ".solution.jsonl");
    }
    EXPECT_EQ(RunProgram(args), 0) << run;
    std::vector<std::string> hand;
    bool won = false;
    for (const Json& r : ReadTrace(trace)) {
      const std::string kind = r.value("kind", "");
      if (kind == "hint_hand") {
        const std::string event = r.value("event", "");
        hand.push_back(r.contains("points") ? event + " " + std::to_string(r.value("points", 0))
                                            : event);
      }
      if (kind == "game_over" && r.value("accepted", false)) won = r.value("isWin", false);
    }
    if (solved) {
      EXPECT_TRUE(won) << run << ": the solution did not win";
    }
    return hand;
  }
};

TEST_F(HintHandProgramTest, FirstLevelsShowTheSolutionsFirstMoveUntilWonOnce) {
  using Steps = std::vector<std::string>;
  // Draw level 1's solution begins with a stroke of 19 points; the hand goes at its press.
  EXPECT_EQ(Play("Levels/Draw/Level1", 30, false, "idle"), Steps{"onboarding 24"});
  EXPECT_EQ(Play("Levels/Draw/Level1", 420, true, "won"), (Steps{"onboarding 24", "player acted"}));
  // Won once: never again in that mode; the other mode still teaches its first tap.
  EXPECT_EQ(Play("Levels/Draw/Level1", 30, false, "again"), Steps{});
  EXPECT_EQ(Play("Levels/Puzzle/Level1", 30, false, "puzzle"), Steps{"onboarding 1"});
  // A later level has no hand.
  EXPECT_EQ(Play("Levels/Draw/Level2", 30, false, "later"), Steps{});
}

TEST_F(HintHandProgramTest, ALevelLostTwiceOffersAHintThatDrawsTheFirstMoveAfterItsVideo) {
  // Draw level 2 lost twice (a stroke in the sky, the hero walks into the spikes), with the first
  // retry's interstitial closed; then the hint button, its video and the video's close.
  const char* script = R"({"t":0.5,"down":{"world":[0.5,1.0]}}
{"t":0.6,"move":{"world":[0.8,1.0]}}
{"t":0.7,"up":{"world":[1.0,1.0]}}
{"t":10.5,"tap":{"widget":"UI Root/Lose Window/Card/Retry"}}
{"t":14.0,"tap":{"widget":"Ad Overlay/Card/Close"}}
{"t":14.5,"down":{"world":[0.5,1.0]}}
{"t":14.6,"move":{"world":[0.8,1.0]}}
{"t":14.7,"up":{"world":[1.0,1.0]}}
{"t":24.5,"tap":{"widget":"UI Root/Lose Window/Card/Retry"}}
{"t":26.0,"tap":{"widget":"UI Root/Game Window/Top Bar/Hint"}}
{"t":32.0,"tap":{"widget":"Ad Overlay/Card/Close"}}
)";
  std::ofstream(dir_ / "hint.jsonl") << script;
  ASSERT_EQ(RunProgram({"--headless", "--frames", "1050", "--data-dir", (dir_ / "data").string(),
                        "--level", "Levels/Draw/Level2", "--input", (dir_ / "hint.jsonl").string(),
                        "--trace", (dir_ / "hint.trace").string()}),
            0);
  std::vector<std::string> steps;  // losses, the hint's offer, the video's close, the ghost
  for (const Json& r : ReadTrace(dir_ / "hint.trace")) {
    const std::string kind = r.value("kind", "");
    if (kind == "game_over" && r.value("accepted", false) && !r.value("isWin", true))
      steps.push_back("lost");
    if (kind == "hint_hand") steps.push_back(r.value("event", ""));
    if (kind == "ad" && r.value("format", "") == "rewarded" && r.value("event", "") == "hidden")
      steps.push_back("video closed");
    if (kind == "log" && r.value("level", "") == "error") steps.push_back(r.value("text", ""));
  }
  EXPECT_EQ(steps,
            (std::vector<std::string>{"lost", "lost", "hint offered", "video closed", "ghost"}));
}

}  // namespace
