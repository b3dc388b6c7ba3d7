// The pipe mode played end to end by the built program: its start-menu button builds its first
// board, and tapping the pipe the hand points at wins it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/src/run_program.h"

namespace {

namespace fs = std::filesystem;
using inkpaw::test::ProgramTest;
using inkpaw::test::ReadTrace;
using inkpaw::test::RunProgram;
using Json = nlohmann::json;

// Plays one headless run from a scripted input file, then judges it only by the records in its
// trace.
TEST_F(ProgramTest, ThePipeModesFirstBoardIsWonFromTheStartMenuByTappingItsPipe) {
  const fs::path input = dir_ / "pipes.jsonl";
  // The board's tap names an object inside Level1, which can be found only once the level is
  // built, so it comes 1.5 s after the tap on the mode's start button.
  std::ofstream(input) << inkpaw::test::kCloseBonusPanel << "\n"
                       << R"({"t":0.5,"tap":{"widget":"UI Root/Start Window/Pipes Mode/Start"}})"
                          "\n"
                       << R"({"t":2.0,"tap":{"object":"Level1/Board/P0_1"}})"
                          "\n";
  const fs::path trace = dir_ / "trace.jsonl";
  ASSERT_EQ(
      RunProgram({"--headless", "--frames", "240", "--data-dir", (dir_ / "data").string(), "--now",
                  "2026-12-23T10:00:00", "--input", input.string(), "--trace", trace.string()}),
      0);
  // `built` and `dogDrowned` stay true once one record matches; `won` is overwritten by each
  // accepted game_over, so the last one decides.
  bool built = false, dogDrowned = false, won = false;
  for (const Json& r : ReadTrace(trace)) {
    const std::string kind = r.value("kind", "");
    built |= kind == "level" && r.value("event", "") == "built" &&
             r.value("path", "") == "Levels/Pipes/Level1";
    dogDrowned |= kind == "character" && r.value("type", "") == "Dog";
    if (kind == "game_over" && r.value("accepted", false))
      won = r.value("isWin", false) && r.value("type", "") == "Win_Love";
    // Does not stop the loop, so each authoring error in the trace is reported with its full
    // record.
    EXPECT_NE(kind, "authoring_error") << r.dump();
  }
  EXPECT_TRUE(built);
  EXPECT_TRUE(dogDrowned);
  EXPECT_TRUE(won);
}

}  // namespace
