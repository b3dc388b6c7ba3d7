// The built program given bad input on its command line, as a hostile user would: every wrong
// option value and every file it cannot read or write ends the run at start with one line on
// standard error and status 2.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/src/run_program.h"

namespace {

namespace fs = std::filesystem;
using inkpaw::test::ProgramTest;
using inkpaw::test::RunProgram;

class BadInputProgramTest : public ProgramTest {
 protected:
  // A short headless run with `extra` options; its status, and its standard error in errors_.
  int Run(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--headless", "--frames", "3", "--data-dir",
                                     (dir_ / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args, &errors_);
  }
  // The one line the run wrote, without its prefix and newline; empty unless exactly one.
  std::string OneLine() const {
    if (errors_.empty() || errors_.back() != '\n' || errors_.find('\n') != errors_.size() - 1)
      return "";
    return errors_.rfind("inkpaw: ", 0) == 0 ? errors_.substr(8, errors_.size() - 9) : "";
  }
  std::string errors_;
};

TEST_F(BadInputProgramTest, ANumberTooLargeForADoubleIsABadValueNotACrash) {
  std::ofstream(dir_ / "in.jsonl") << "{\"t\":1e309,\"tap\":[1,1]}\n";
  EXPECT_EQ(Run({"--input", (dir_ / "in.jsonl").string()}), 2);
  EXPECT_EQ(OneLine(), "input script " + (dir_ / "in.jsonl").string() +
                           " line 1: not valid JSON (number overflow parsing '1e309' at line 1, "
                           "column 10)")
      << errors_;

  fs::copy(INK_SOURCE_DIR "/assets", dir_ / "assets", fs::copy_options::recursive);
  std::ofstream(dir_ / "assets/settings.json") << "{\"window\": {\"width\": 1e999}}\n";
  EXPECT_EQ(Run({"--assets", (dir_ / "assets").string()}), 2);
  EXPECT_EQ(OneLine(), (dir_ / "assets/settings.json").string() +
                           ": line 1, column 26: number overflow parsing '1e999'")
      << errors_;
}

// Outputs that cannot be written are found at start, even under a user that may write anywhere:
// a file inside a plain file can never be made.
TEST_F(BadInputProgramTest, OutputsThatCannotBeWrittenAreRefusedAtStart) {
  std::ofstream(dir_ / "plain") << "not a folder";
  const std::string blocked = (dir_ / "plain").string();
  struct Case {
    std::vector<std::string> option;
    std::string line;
  };
  const Case cases[] = {
      {{"--trace", blocked + "/t.jsonl"}, "cannot write the trace file " + blocked + "/t.jsonl"},
      {{"--record", blocked + "/r.jsonl"},
       "cannot write the input recording " + blocked + "/r.jsonl (Not a directory)"},
      {{"--screenshot", blocked + "/s.png"},
       "cannot write the screenshot file " + blocked + "/s.png (Not a directory)"},
      {{"--screenshot-every", "2", blocked + "/shots"},
       "cannot write screenshots into " + blocked + "/shots (Not a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option[0]);
    EXPECT_EQ(Run(c.option), 2);
    EXPECT_EQ(OneLine(), c.line) << errors_;
    EXPECT_FALSE(fs::exists(dir_ / "data/prefs.db")) << "nothing else is touched";
  }
  // A screenshot that can be written leaves only the picture.
  EXPECT_EQ(Run({"--screenshot", (dir_ / "shots/last.png").string()}), 0) << errors_;
  EXPECT_TRUE(fs::exists(dir_ / "shots/last.png"));
}

TEST_F(BadInputProgramTest, BadOptionValuesExitWithTwoAndOneLine) {
  EXPECT_EQ(Run({"--fixed-dt", "0.5"}), 2);
  EXPECT_EQ(OneLine(),
            "option --fixed-dt needs a frame step in seconds, above 0 and at most 0.333 (1/3)");

  EXPECT_EQ(Run({"--level", "Levels/Draw/Level99"}), 2);
  EXPECT_EQ(OneLine().rfind("option --level: no mode has the level \"Levels/Draw/Level99\" (the "
                            "levels are ",
                            0),
            0u)
      << errors_;
  // The line names the range of each mode's levels, whatever their count.
  EXPECT_NE(OneLine().find("Levels/Puzzle/Level1.."), std::string::npos) << errors_;
  EXPECT_NE(OneLine().find("Levels/Draw/Level1.."), std::string::npos) << errors_;
  EXPECT_EQ(Run({"--level", "Nowhere"}), 2);
  EXPECT_EQ(Run({"--level", "Levels/Draw/Level3"}), 0) << errors_;
}

}  // namespace
