// The onboarding hand played by the built program: it shows on the first level of each mode,
// with the first move of that level's own solution, goes when the player presses on the field,
// and never comes back once the level was won.

#include <gtest/gtest.h>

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
  // `solved`; the hand's trace records as "onboarding 19", "player acted", ...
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
  EXPECT_EQ(Play("Levels/Draw/Level1", 30, false, "idle"), Steps{"onboarding 19"});
  EXPECT_EQ(Play("Levels/Draw/Level1", 420, true, "won"), (Steps{"onboarding 19", "player acted"}));
  // Won once: never again in that mode; the other mode still teaches its first tap.
  EXPECT_EQ(Play("Levels/Draw/Level1", 30, false, "again"), Steps{});
  EXPECT_EQ(Play("Levels/Puzzle/Level1", 30, false, "puzzle"), Steps{"onboarding 1"});
  // A later level has no hand.
  EXPECT_EQ(Play("Levels/Draw/Level2", 30, false, "later"), Steps{});
}

}  // namespace
