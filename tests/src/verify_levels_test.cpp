// The level check's pieces: cutting a solution before its last action, shifting it in time and
// reordering its taps, how long a script runs, what a run's trace says and which levels are
// shipped; and the whole check on a small set of levels, one of them without a solution.

#include "src/verify_levels.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/src/run_program.h"

namespace inkpaw::test {
namespace {

using Json = nlohmann::json;

// A press spread over down, move and up counts as one action, just as a one-line drag or tap does.
// CutLastStroke therefore has to find where the last action begins, not merely drop the last line.
TEST(VerifyLevelsTest, CuttingASolutionDropsItsLastActionAndWhatFollows) {
  const std::vector<std::string> solution = {
      R"({"t":0.5,"down":[100,200]})",
      R"({"t":0.6,"move":[120,200]})",
      R"({"t":0.7,"up":[140,200]})",
      R"({"t":1.0,"drag":{"from":[10,10],"to":[90,10],"duration":0.5}})",
      R"({"t":2.0,"tap":[50,50]})",
  };
  EXPECT_EQ(CutLastStroke(solution),
            std::vector<std::string>(solution.begin(), solution.begin() + 4));  // the tap
  // Here the last action is the press itself, so the cut goes back past the up and the move to the
  // down, and nothing is left.
  EXPECT_EQ(CutLastStroke({solution[0], solution[1], solution[2]}), std::vector<std::string>{});
  // A line starting with # is no action: a script holding nothing else comes back as it was.
  EXPECT_EQ(CutLastStroke({"# verify: order"}), std::vector<std::string>{"# verify: order"});
  // The length is the latest moment any line reaches: the tap at 2.0 outlasts the drag, which ends
  // at 1.0 + 0.5 = 1.5.
  EXPECT_DOUBLE_EQ(ScriptLength(solution), 2.0);
  EXPECT_DOUBLE_EQ(ScriptLength({solution[3]}), 1.5);  // a drag lasts its duration
  // A line may give its moment as a frame instead of seconds, at 30 frames a second: 60 / 30 =
  // 2.0.
  EXPECT_DOUBLE_EQ(ScriptLength({R"({"frame":60,"up":[1,1]})"}), 2.0);
  // A line that doesn't parse adds no time and raises no error.
  EXPECT_DOUBLE_EQ(ScriptLength({"not json"}), 0.0);
  // A value of another type counts as absent.
  EXPECT_DOUBLE_EQ(ScriptLength({R"({"t":1.0,"drag":{"duration":"long"}})"}), 1.0);
}

// The trace is written by hand and the program isn't run; the fixture serves only for its folder.
// The refused loss at frame 9 must be passed over, the win at frame 40 decides the run, and the
// accepted loss at frame 41 must not replace it. The later lines hold values of the wrong type and
// one broken line, which the reader has to get past.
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
      << R"({"frame":52,"kind":"authoring_error","error":"first"})"
         "\n"
      << R"({"frame":53,"kind":"authoring_error","error":"second"})"
         "\n"
      << "broken line\n";
  LevelRun run = ReadLevelRun(dir_ / "trace.jsonl");
  EXPECT_TRUE(run.ended);
  EXPECT_TRUE(run.won);
  EXPECT_EQ(run.type, "Win_Home");
  EXPECT_EQ(run.frame, 40);
  // 1.25 + 0.5 from the two numeric strokes; the stroke whose ink is a string adds nothing.
  EXPECT_DOUBLE_EQ(run.ink, 1.75);
  // Counted in frames from the deciding win: 41 - 40 = 1.
  EXPECT_EQ(run.lossAfterWin, 1) << "the loss reported a frame after the win";
  EXPECT_EQ(run.authoringError, "first");
  // A trace that doesn't exist reads as a run that never ended, with -1 standing for no loss after
  // a win, since 0 or more would be a distance in frames.
  EXPECT_FALSE(ReadLevelRun(dir_ / "none.jsonl").ended);
  EXPECT_EQ(ReadLevelRun(dir_ / "none.jsonl").lossAfterWin, -1);
}

TEST_F(ProgramTest, ShippedLevelsAreFoundInModeAndNumberOrder) {
  // The files are made out of order, so the expected list can only come from sorting. Level10 has
  // to follow Level2 by number, where plain text order would put it first, and the twenty-digit
  // level is too large for a 64-bit integer yet must still be listed last in its mode.
  for (const char* name : {"Draw/Level10", "Draw/Level99999999999999999999", "Draw/Level2",
                           "Draw/Level1", "Puzzle/Level1"}) {
    fs::create_directories((dir_ / "Levels" / name).parent_path());
    std::ofstream(dir_ / "Levels" / (std::string(name) + ".json")) << "{}";
    std::ofstream(dir_ / "Levels" / (std::string(name) + kSolutionSuffix)) << "";
  }
  std::ofstream(dir_ / "Levels/Draw/Level3.json") << "{}";  // no solution: listed all the same
  fs::create_directories(dir_ / "Levels/Pieces");
  std::ofstream(dir_ / "Levels/Pieces/Home.json") << "{}";  // a piece, not a level
  std::ofstream(dir_ / "Levels/Draw/LevelX.json") << "{}";  // not a numbered level
  EXPECT_EQ(
      ShippedLevels(dir_),
      (std::vector<std::string>{"Levels/Draw/Level1", "Levels/Draw/Level2", "Levels/Draw/Level3",
                                "Levels/Draw/Level10", "Levels/Draw/Level99999999999999999999",
                                "Levels/Puzzle/Level1"}));
  // A missing folder gives an empty list instead of an exception.
  EXPECT_TRUE(ShippedLevels(dir_ / "nowhere").empty());
}

TEST(VerifyLevelsTest, TheCheckTakesTheLevelsAndModesAsked) {
  const std::vector<std::string> shipped = {"Levels/Draw/Level1", "Levels/Draw/Level10",
                                            "Levels/Draw2/Level1", "Levels/Pipes/Level3"};
  // One request and its outcome: the levels picked, or no value when a name matches nothing, with
  // that name in unknown.
  struct Case {
    std::vector<std::string> wanted;
    std::optional<std::vector<std::string>> picked;
    std::string unknown;
  };
  // Asking for nothing takes every level. A mode matches as a whole folder name, so Levels/Draw
  // leaves Levels/Draw2 out. The result keeps the shipped order, whatever order was asked, and one
  // unknown name refuses the whole request even when another name in it is good.
  const Case cases[] = {
      {{}, shipped, ""},
      {{"Levels/Draw"}, std::vector<std::string>{"Levels/Draw/Level1", "Levels/Draw/Level10"}, ""},
      {{"Levels/Pipes/Level3", "Levels/Draw/Level1"},
       std::vector<std::string>{"Levels/Draw/Level1", "Levels/Pipes/Level3"},
       ""},
      {{"Levels/Draw/Level1", "Levels/Draw"},  // both ways to one level: taken once
       std::vector<std::string>{"Levels/Draw/Level1", "Levels/Draw/Level10"},
       ""},
      {{"Levels/Draw/Level", "Levels/Draw"}, std::nullopt, "Levels/Draw/Level"},  // no prefix
      {{"Levels/Puzzle"}, std::nullopt, "Levels/Puzzle"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a name left from an earlier refusal can't show up in a later one.
    std::string unknown;
    EXPECT_EQ(SelectLevels(shipped, c.wanted, &unknown), c.picked)
        << ::testing::PrintToString(c.wanted);
    EXPECT_EQ(unknown, c.unknown);
  }
}

TEST(VerifyLevelsTest, ASolutionIsShiftedInTimeAndItsTapsReordered) {
  const std::vector<std::string> solution = {
      "# verify: order",
      R"({"t":1.0,"tap":{"object":"Level3/A"}})",
      R"({"frame":60,"tap":{"object":"Level3/B"}})",
      R"({"t":3.0,"tap":{"object":"Level3/C"}})",
  };
  EXPECT_TRUE(DeclaresOrder(solution));
  EXPECT_FALSE(DeclaresOrder({solution[1]}));
  // Both ways of giving a time move together: 0.2 s is 6 frames at 30 a second, so frame 60
  // becomes 66 while 1.0 s becomes 1.2. The # line stays in place, which keeps the indexes below
  // in step with the solution.
  const std::vector<std::string> later = ShiftScript(solution, 0.2);
  EXPECT_EQ(later[0], solution[0]);
  EXPECT_DOUBLE_EQ(Json::parse(later[1])["t"].get<double>(), 1.2);
  EXPECT_EQ(Json::parse(later[2])["frame"].get<int>(), 66);
  EXPECT_DOUBLE_EQ(ScriptLength(later), 3.2);

  // Three taps have 3! = 6 orders, less the solution's own, so 5 come back and the limit of 10
  // isn't reached. The limit of 2 further down does cut the list. The order marker doesn't stop
  // the reordering here; DeclaresOrder reports it separately.
  const auto orders = OtherTapOrders(solution, 10);
  ASSERT_EQ(orders.size(), 5u) << "every order of three taps but the solution's own";
  for (const auto& order : orders) {
    EXPECT_EQ(Json::parse(order[1])["t"], 1.0) << "each tap keeps its time";
    EXPECT_NE(order, solution);
  }
  EXPECT_EQ(Json::parse(orders.back()[1])["tap"]["object"], "Level3/C");  // C B A comes last
  EXPECT_EQ(OtherTapOrders(solution, 2).size(), 2u);
  EXPECT_TRUE(OtherTapOrders({solution[1], solution[1]}, 10).empty()) << "the same tap twice";
}

TEST(VerifyLevelsTest, StrokesAreShiftedAFewPixelsAndTapsStay) {
  const std::vector<std::string> solution = {
      "# a stroke at world points, one at screen points, a drag, and taps",
      R"({"t":0.5,"down":{"world":[1.0,-2.0]}})",
      R"({"t":0.6,"move":{"world":[1.5,-2.0,0]}})",
      R"({"t":0.7,"up":[100,200]})",
      R"({"t":1.0,"drag":{"from":{"screen":[10,10]},"to":[90,10]}})",
      R"({"t":2.0,"tap":{"object":"Level3/Pin/Bar/Handle"}})",
      R"({"t":2.5,"tap":[50,50]})",
      R"({"t":3.0,"down":{"widget":"UI Root/Start"}})",
  };
  // The two shifts have opposite signs, so a mix-up of x and y would show. World points move by
  // the given amount, screen points by kStrokeShiftPixels in the same direction.
  const auto off = ShiftStrokes(solution, kStrokeShiftWorld, -kStrokeShiftWorld);
  // The result is empty when there is no stroke to shift, so it has to be checked before it is
  // read.
  ASSERT_TRUE(off);
  ASSERT_EQ(off->size(), solution.size());
  EXPECT_EQ((*off)[0], solution[0]);
  auto at = [&](size_t line) { return Json::parse((*off)[line]); };
  EXPECT_DOUBLE_EQ(at(1)["down"]["world"][0].get<double>(), 1.0 + kStrokeShiftWorld);
  EXPECT_DOUBLE_EQ(at(1)["down"]["world"][1].get<double>(), -2.0 - kStrokeShiftWorld);
  EXPECT_EQ(at(2)["move"]["world"][2], 0) << "depth stays";
  EXPECT_DOUBLE_EQ(at(3)["up"][0].get<double>(), 100 + kStrokeShiftPixels);
  EXPECT_DOUBLE_EQ(at(4)["drag"]["from"]["screen"][1].get<double>(), 10 - kStrokeShiftPixels);
  EXPECT_DOUBLE_EQ(at(4)["drag"]["to"][0].get<double>(), 90 + kStrokeShiftPixels);
  // Taps aim at a thing or a spot and stay put, and a press on a widget has no coordinates to
  // move. The lines are compared as parsed JSON, so spacing and key order don't matter.
  for (size_t line : {5u, 6u, 7u}) EXPECT_EQ(at(line), Json::parse(solution[line])) << line;
  // A solution of taps has no stroke to shift.
  EXPECT_FALSE(ShiftStrokes({solution[5], solution[6]}, kStrokeShiftWorld, kStrokeShiftWorld));
}

// The whole check on a copy of the shipped assets with two levels: one with its solution, one
// without.
// An assets folder of the shipped scenes and resources but only the levels a test copies in.
fs::path AssetsWithoutLevels(const fs::path& dir) {
  const fs::path shipped = INK_SOURCE_DIR "/assets";
  const fs::path assets = dir / "assets";
  // Levels is made as a real folder, not a link to the shipped one; otherwise the files a test
  // writes there would land among the shipped assets.
  fs::create_directories(assets / "resources/Levels");
  fs::create_symlink(shipped / "scenes", assets / "scenes");
  fs::create_symlink(shipped / "settings.json", assets / "settings.json");
  for (const auto& entry : fs::directory_iterator(shipped / "resources"))
    if (entry.path().filename() != "Levels")
      fs::create_symlink(entry.path(), assets / "resources" / entry.path().filename());
  // The pieces are linked back in, since the loop above left out the whole Levels folder.
  fs::create_symlink(shipped / "resources/Levels/Pieces", assets / "resources/Levels/Pieces");
  return assets;
}

TEST_F(ProgramTest, TheCheckFailsALevelWithoutASolutionAndPassesASolvedOne) {
  const fs::path shipped = INK_SOURCE_DIR "/assets";
  const fs::path assets = AssetsWithoutLevels(dir_);
  fs::create_directories(assets / "resources/Levels/Puzzle");
  const fs::path puzzle = shipped / "resources/Levels/Puzzle";
  // Level2 comes without its solution file, which is what makes it the failing level.
  for (const char* file : {"Level1.json", "Level1.solution.jsonl", "Level2.json"})
    fs::copy_file(puzzle / file, assets / "resources/Levels/Puzzle" / file);

  const fs::path out = dir_ / "out.txt";
  // Output and errors go to the same file, so the text below holds both and is shown whole when a
  // check fails.
  const int status = RunProgramTo({"--verify-levels", "--assets", assets.string()}, out);
  const std::string text = ReadAll(out);
  // One failed level is enough for status 1, even though the other passes; -1 would mean the
  // program didn't start or was ended by a signal.
  EXPECT_EQ(status, 1) << text;
  EXPECT_NE(text.find("Levels/Puzzle/Level1  passed  Win_Home"), std::string::npos) << text;
  EXPECT_NE(text.find("Levels/Puzzle/Level2  FAILED"), std::string::npos) << text;
  EXPECT_NE(text.find("no solution: Levels/Puzzle/Level2.solution.jsonl is missing"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("1 passed, 1 failed"), std::string::npos) << text;
}

TEST_F(ProgramTest, TheCheckFailsAPipeBoardWhoseWaterReachesAnEndAtLoad) {
  const fs::path assets = AssetsWithoutLevels(dir_);
  const fs::path from = INK_SOURCE_DIR "/assets/resources/Levels/Pipes";
  const fs::path to = assets / "resources/Levels/Pipes";
  fs::create_directories(to);
  for (const char* file : {"Level1.json", "Level1.solution.jsonl"})
    fs::copy_file(from / file, to / file);
  // Level 2: the first board with its one turnable pipe already turned the right way.
  Json board = Json::parse(ReadAll(from / "Level1.json"));
  // Guards the edit below: if the board or pipe were renamed, the loops would match nothing and
  // Level2 would be a plain copy of Level1.
  bool turned = false;
  for (Json& node : board["children"])
    if (node.value("name", "") == "Board")
      for (Json& pipe : node["children"])
        if (pipe.value("name", "") == "P0_1") {
          // The direction and the model's rotation are separate overrides, so both are set to keep
          // the pipe's state and its look in agreement.
          pipe["overrides"][":QW_Pipe.direction"] = 0;
          pipe["overrides"]["Model:rotation"] = {0, 0, 0};
          turned = true;
        }
  ASSERT_TRUE(turned) << "the first board's middle pipe is P0_1";
  std::ofstream(to / "Level2.json") << board.dump(1);
  // Level2 gets a solution too, so its failure can't be put down to a missing one.
  fs::copy_file(from / "Level1.solution.jsonl", to / "Level2.solution.jsonl");

  const fs::path out = dir_ / "out.txt";
  const int status = RunProgramTo({"--verify-levels", "--assets", assets.string()}, out);
  const std::string text = ReadAll(out);
  EXPECT_EQ(status, 1) << text;
  // The untouched board passes with the same solution, which leaves the turned pipe as the only
  // difference behind the failure of Level2.
  EXPECT_NE(text.find("Levels/Pipes/Level1  passed  Win_Love"), std::string::npos) << text;
  EXPECT_NE(text.find("Levels/Pipes/Level2  FAILED"), std::string::npos) << text;
  EXPECT_NE(text.find("the board is decided at load"), std::string::npos) << text;
  EXPECT_NE(text.find("1 passed, 1 failed"), std::string::npos) << text;
}

}  // namespace
}  // namespace inkpaw::test
