// The level check's pieces: cutting a solution before its last stroke, how long a script runs,
// what a run's trace says, and which levels have solutions.

#include "src/verify_levels.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/src/run_program.h"

namespace inkpaw::test {
namespace {

TEST(VerifyLevelsTest, CuttingASolutionDropsItsLastStrokeAndWhatFollows) {
  const std::vector<std::string> solution = {
      R"({"t":0.5,"down":[100,200]})",
      R"({"t":0.6,"move":[120,200]})",
      R"({"t":0.7,"up":[140,200]})",
      R"({"t":1.0,"drag":{"from":[10,10],"to":[90,10],"duration":0.5}})",
      R"({"t":2.0,"tap":[50,50]})",
  };
  EXPECT_EQ(CutLastStroke(solution),
            std::vector<std::string>(solution.begin(), solution.begin() + 3));
  EXPECT_EQ(CutLastStroke({solution[0], solution[1], solution[2]}), std::vector<std::string>{});
  EXPECT_EQ(CutLastStroke({solution[4]}), std::vector<std::string>{solution[4]});  // no stroke
  EXPECT_DOUBLE_EQ(ScriptLength(solution), 2.0);
  EXPECT_DOUBLE_EQ(ScriptLength({solution[3]}), 1.5);  // a drag lasts its duration
  EXPECT_DOUBLE_EQ(ScriptLength({R"({"frame":60,"up":[1,1]})"}), 2.0);
  EXPECT_DOUBLE_EQ(ScriptLength({"not json"}), 0.0);
  // A value of another type counts as absent.
  EXPECT_DOUBLE_EQ(ScriptLength({R"({"t":1.0,"drag":{"duration":"long"}})"}), 1.0);
}

TEST_F(ProgramTest, ARunIsReadFromItsFirstAcceptedGameOverAndItsStrokes) {
  std::ofstream(dir_ / "trace.jsonl")
      << R"({"frame":3,"kind":"stroke","ink":1.25})"
         "\n"
      << R"({"frame":9,"kind":"game_over","isWin":false,"type":"Lose_Death","accepted":false})"
         "\n"
      << R"({"frame":10,"kind":"stroke","ink":0.5})"
         "\n"
      << R"({"frame":40,"kind":"game_over","isWin":true,"type":"Win_Home","accepted":true})"
         "\n"
      << R"({"frame":41,"kind":"game_over","isWin":false,"type":"Lose_Death","accepted":true})"
         "\n"
      << R"({"frame":50,"kind":"stroke","ink":"much"})"
         "\n"
      << R"({"frame":51,"kind":7,"accepted":"yes"})"
         "\n"
      << "broken line\n";
  LevelRun run = ReadLevelRun(dir_ / "trace.jsonl");
  EXPECT_TRUE(run.ended);
  EXPECT_TRUE(run.won);
  EXPECT_EQ(run.type, "Win_Home");
  EXPECT_EQ(run.frame, 40);
  EXPECT_DOUBLE_EQ(run.ink, 1.75);
  EXPECT_FALSE(ReadLevelRun(dir_ / "none.jsonl").ended);
}

TEST_F(ProgramTest, LevelsWithSolutionsAreFoundInModeAndNumberOrder) {
  for (const char* name : {"Draw/Level10", "Draw/Level99999999999999999999", "Draw/Level2",
                           "Draw/Level1", "Puzzle/Level1"}) {
    fs::create_directories((dir_ / "Levels" / name).parent_path());
    std::ofstream(dir_ / "Levels" / (std::string(name) + ".json")) << "{}";
    std::ofstream(dir_ / "Levels" / (std::string(name) + kSolutionSuffix)) << "";
  }
  std::ofstream(dir_ / "Levels/Draw/Level3.json") << "{}";  // no solution
  EXPECT_EQ(
      LevelsWithSolutions(dir_),
      (std::vector<std::string>{"Levels/Draw/Level1", "Levels/Draw/Level2", "Levels/Draw/Level10",
                                "Levels/Draw/Level99999999999999999999", "Levels/Puzzle/Level1"}));
  EXPECT_TRUE(LevelsWithSolutions(dir_ / "nowhere").empty());
}

}  // namespace
}  // namespace inkpaw::test
