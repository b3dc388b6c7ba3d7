// The sounds of the first level played by the built program: each thing the player does or sees
// has its cue, from the level's start to the coins of the win landing one by one.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "tests/src/run_program.h"

namespace {

namespace fs = std::filesystem;
using inkpaw::test::ProgramTest;
using inkpaw::test::ReadAll;
using inkpaw::test::ReadTrace;
using inkpaw::test::RunProgram;
using Json = nlohmann::json;

class SoundCuesProgramTest : public ProgramTest {};

TEST_F(SoundCuesProgramTest, DrawLevelOneWonAndContinuedSoundsEachStep) {
  // The level's solution, then the win window's plain continue and its interstitial closed.
  const fs::path input = dir_ / "input.jsonl";
  {
    std::ofstream out(input);
    out << ReadAll("assets/resources/Levels/Draw/Level1.solution.jsonl");
    out << "{\"t\":15.5,\"tap\":{\"widget\":\"UI Root/Win Window/Card/Continue\"}}\n";
    out << "{\"t\":19.5,\"tap\":{\"widget\":\"Ad Overlay/Card/Close\"}}\n";
  }
  const fs::path trace = dir_ / "trace.jsonl";
  ASSERT_EQ(RunProgram({"--headless", "--frames", "660", "--data-dir", (dir_ / "data").string(),
                        "--level", "Levels/Draw/Level1", "--input", input.string(), "--trace",
                        trace.string()}),
            0);
  std::map<std::string, int> played;
  bool continued = false;
  for (const Json& r : ReadTrace(trace)) {
    if (r.value("kind", "") == "sound") ++played[r.value("name", "")];
    if (r.value("kind", "") == "level" && r.value("path", "") == "Levels/Draw/Level2")
      continued = true;
  }
  ASSERT_TRUE(continued) << "the win window's continue did not build level 2";
  EXPECT_EQ(played["levelStart"], 2);  // level 1, then level 2
  // 4, 3, 2, 1, 0 before the level comes to life, then two of the level clock's last seconds
  // while the hero walks down its bridge
  EXPECT_EQ(played["countdownTick"], 7);
  EXPECT_EQ(played["strokeDone"], 1);
  EXPECT_EQ(played["physicsStart"], 1);
  EXPECT_EQ(played["gameover_win"], 1);
  EXPECT_EQ(played["plusMoney1"] + played["plusMoney2"] + played["plusMoney3"], 1);
  EXPECT_EQ(played["coinLand"], 5);  // one for each coin of the fly-in
  EXPECT_EQ(played["music1"] + played["music2"], 1);
}

}  // namespace
