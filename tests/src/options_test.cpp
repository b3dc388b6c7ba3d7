/*
 * Checks ParseOptions on argument lists built in memory, without starting the program. The tests
 * go through Parse, which hands back either the filled Options or an empty optional with an error
 * text. One test reads a long command line back field by field; the others pin the exact refusal
 * texts and the limits of the frame step.
 */
#include "src/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace inkpaw {
namespace {

// Puts a program name in front, because argv[0] is not read as an option, and takes the count
// after that insert so it matches the array. A caller that passes no `error` gets the text written
// to a scratch string that is dropped on return.
std::optional<Options> Parse(std::vector<const char*> args, std::string* error = nullptr) {
  args.insert(args.begin(), "inkpaw");
  std::string scratch;
  return ParseOptions(static_cast<int>(args.size()), args.data(), error ? error : &scratch);
}

TEST(Options, ReadsEveryOption) {
  // Both spellings of a value are covered: --fixed-dt is joined to its value by an equals sign,
  // the others take theirs from the next argument.
  auto o = Parse({"--headless",
                  "--frames",
                  "30",
                  "--until-game-over",
                  "--after-game-over",
                  "1.5",
                  "--fixed-dt=0.02",
                  "--data-dir",
                  "/tmp/d",
                  "--now",
                  "2026-12-23T10:00:00",
                  "--scene",
                  "Game",
                  "--trace",
                  "t.jsonl",
                  "--set",
                  "ads.key=abc",
                  "--jobs",
                  "3",
                  "--levels",
                  "Levels/Draw/,Levels/Pipes/Level3"});
  // Stops the test here on a refusal, since the lines below dereference the optional.
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->frames, 30);
  EXPECT_TRUE(o->untilGameOver);
  EXPECT_DOUBLE_EQ(o->afterGameOver, 1.5);
  EXPECT_DOUBLE_EQ(*o->fixedDt, 0.02);
  EXPECT_EQ(o->dataDir, "/tmp/d");
  ASSERT_TRUE(o->now);
  EXPECT_EQ(o->now->ToIsoString(), "2026-12-23T10:00:00");
  EXPECT_EQ(o->scene, "Game");
  EXPECT_EQ(o->trace, "t.jsonl");
  ASSERT_EQ(o->settings.size(), 1u);
  EXPECT_EQ(o->settings[0].first, "ads.key");
  EXPECT_EQ(o->settings[0].second, "abc");
  EXPECT_EQ(o->jobs, 3);
  // The list is split at the comma in its given order, and "Levels/Draw/" loses its trailing
  // slash.
  EXPECT_EQ(o->levels, (std::vector<std::string>{"Levels/Draw", "Levels/Pipes/Level3"}));
}

TEST(Options, WrongOptionsGiveOneClearLine) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  // A missing, non-numeric or negative value gives the same text for --frames. "nan" needs its own
  // case because every ordered comparison with it is false, so a bare "is it 0 or less" check
  // would let it through.
  const Case cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\" (see --help)"},
      {{"--frames"}, "option --frames needs a whole number of frames, 0 or more"},
      {{"--frames", "ten"}, "option --frames needs a whole number of frames, 0 or more"},
      {{"--frames", "-1"}, "option --frames needs a whole number of frames, 0 or more"},
      {{"--fixed-dt", "0"},
       "option --fixed-dt needs a frame step in seconds, above 0 and at most 0.333 (1/3)"},
      {{"--fixed-dt", "nan"},
       "option --fixed-dt needs a frame step in seconds, above 0 and at most 0.333 (1/3)"},
      {{"--now", "2026-13-01T00:00:00"},
       "option --now: \"2026-13-01T00:00:00\" is not a local time like 2026-12-23T10:00:00"},
      {{"--set", "novalue"}, "option --set needs KEY=VALUE"},
      {{"--headless=yes"}, "option --headless takes no value"},
      {{"--until-game-over=1"}, "option --until-game-over takes no value"},
      {{"--after-game-over", "11"}, "option --after-game-over needs seconds, 0 to 10"},
      {{"--jobs", "0"}, "option --jobs needs a whole number of child runs, 1 or more"},
      {{"--levels", "Levels/Draw,,Levels/Pipes"},
       "option --levels needs levels or mode folders, comma-separated, like "
       "Levels/Draw,Levels/Pipes/Level3"},
      {{"--levels"},
       "option --levels needs levels or mode folders, comma-separated, like "
       "Levels/Draw,Levels/Pipes/Level3"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
    // The whole text is compared, so rewording a message means changing it here too.
    EXPECT_EQ(error, c.error) << c.args[0];
  }
}

// The engine takes frames of at most a third of a second: a longer step is refused with the
// limit, never cut short without a word.
TEST(Options, AFrameStepLongerThanTheEngineTakesIsRefused) {
  for (const char* dt : {"0.34", "0.5", "1"}) {
    std::string error;
    EXPECT_FALSE(Parse({"--fixed-dt", dt}, &error)) << dt;
    EXPECT_EQ(error,
              "option --fixed-dt needs a frame step in seconds, above 0 and at most 0.333 (1/3)");
  }
  // 0.3333333 is above the rounded 0.333 in the message but still below 1/3, so it is accepted.
  for (const char* dt : {"0.3333333", "0.25", "0.001"}) {
    auto o = Parse({"--fixed-dt", dt});
    ASSERT_TRUE(o) << dt;
    EXPECT_DOUBLE_EQ(*o->fixedDt, std::stod(dt));
  }
}

}  // namespace
}  // namespace inkpaw
