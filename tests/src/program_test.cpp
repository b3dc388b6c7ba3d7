// Runs the built program as a separate process, as a player or CI would.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/prefs_store.h"
#include "tests/src/run_program.h"

namespace {

namespace fs = std::filesystem;
using inkpaw::test::ProgramTest;
using inkpaw::test::ReadAll;
using inkpaw::test::RunProgram;

TEST_F(ProgramTest, HeadlessRunLeavesAReadableStore) {
  fs::path data = dir_ / "data";
  fs::path trace = dir_ / "trace.jsonl";
  ASSERT_EQ(RunProgram({"--headless", "--frames", "30", "--data-dir", data.string(), "--now",
                        "2026-12-23T10:00:00", "--trace", trace.string()}),
            0);
  ASSERT_TRUE(fs::exists(data / "prefs.db"));
  ink::PrefsStore store;
  EXPECT_TRUE(store.Open(data / "prefs.db"));  // opens cleanly, nothing moved aside
  for (auto& entry : fs::directory_iterator(data))
    EXPECT_EQ(entry.path().string().find(".broken-"), std::string::npos) << entry.path();
  EXPECT_TRUE(fs::exists(trace));
}

TEST_F(ProgramTest, WrongOptionsAndUnreadableFilesExitWithTwo) {
  fs::path data = dir_ / "data";
  EXPECT_EQ(RunProgram({"--frames", "x"}), 2);
  EXPECT_EQ(RunProgram({"--headless", "--frames", "1", "--data-dir", data.string(), "--scene",
                        "NoSuchScene"}),
            2);
  EXPECT_EQ(RunProgram({"--headless", "--frames", "1", "--assets", (dir_ / "none").string()}), 2);
  std::ofstream(dir_ / "plain-file") << "not a folder";
  EXPECT_EQ(RunProgram({"--headless", "--frames", "1", "--data-dir", data.string(), "--trace",
                        (dir_ / "plain-file/trace.jsonl").string()}),
            2);
  fs::create_directories(dir_ / "assets");
  std::ofstream(dir_ / "assets/settings.json") << "{ broken";
  EXPECT_EQ(RunProgram({"--headless", "--frames", "1", "--data-dir", data.string(), "--assets",
                        (dir_ / "assets").string()}),
            2);
  EXPECT_EQ(RunProgram({"--help"}), 0);
}

// The same input gives the same game: two headless runs of the demo scene write identical
// traces and identical last frames, byte for byte.
TEST_F(ProgramTest, TwoIdenticalHeadlessRunsGiveIdenticalTraces) {
  std::ofstream(dir_ / "input.jsonl")
      << "{\"t\":0.5,\"tap\":{\"widget\":\"UI Root/Button\"}}\n"
      << "{\"t\":1.0,\"drag\":{\"from\":[100,300],\"to\":[400,320]}}\n";
  auto run = [&](const std::string& name) {
    fs::path out = dir_ / name;
    return RunProgram({"--headless", "--frames", "75", "--scene", "Demo", "--data-dir",
                       (out / "data").string(), "--now", "2026-12-23T10:00:00", "--input",
                       (dir_ / "input.jsonl").string(), "--trace", (out / "trace.jsonl").string(),
                       "--screenshot", (out / "last.png").string()});
  };
  ASSERT_EQ(run("a"), 0);
  ASSERT_EQ(run("b"), 0);
  std::string traceA = ReadAll(dir_ / "a/trace.jsonl");
  EXPECT_EQ(traceA, ReadAll(dir_ / "b/trace.jsonl"));
  std::string shotA = ReadAll(dir_ / "a/last.png");
  EXPECT_GT(shotA.size(), 1000u);
  EXPECT_TRUE(shotA == ReadAll(dir_ / "b/last.png")) << "the last frames differ";
}

}  // namespace

namespace {

// A trace with the build time of each "level built" record taken out: the one figure that
// changes from run to run.
std::string WithoutBuildTimes(const std::string& trace) {
  std::string out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j.value("kind", "") == "level" && j.value("event", "") == "built") {
      EXPECT_TRUE(j.contains("ms") && j["ms"].is_number() && j["ms"].get<double>() >= 0) << line;
      j.erase("ms");
    }
    out += j.dump() + "\n";
  }
  return out;
}

// Headless frames are drawn only when their pixels are used. A level replay that draws every
// frame (a screenshot of each) plays the same game, record for record, as one that draws only its
// last frame, and the two last frames are the same picture.
TEST_F(ProgramTest, FramesNotDrawnPlayTheSameGame) {
  const std::string level = "Levels/Draw/Level10";
  const fs::path solution = fs::path("assets/resources") / (level + ".solution.jsonl");
  auto run = [&](const std::string& name, bool everyFrame) {
    const fs::path out = dir_ / name;
    std::vector<std::string> args = {"--headless",
                                     "--frames",
                                     "290",
                                     "--size",
                                     "180x320",
                                     "--level",
                                     level,
                                     "--input",
                                     solution.string(),
                                     "--data-dir",
                                     (out / "data").string(),
                                     "--now",
                                     "2026-12-23T10:00:00",
                                     "--trace",
                                     (out / "trace.jsonl").string(),
                                     "--screenshot",
                                     (out / "last.png").string()};
    if (everyFrame) args.insert(args.end(), {"--screenshot-every", "1", (out / "shots").string()});
    return RunProgram(args);
  };
  ASSERT_EQ(run("drawn", true), 0);
  ASSERT_EQ(run("not-drawn", false), 0);
  EXPECT_TRUE(fs::exists(dir_ / "drawn/shots/frame-000290.png"));
  const std::string drawn = ReadAll(dir_ / "drawn/trace.jsonl");
  ASSERT_NE(drawn.find("\"isWin\":true"), std::string::npos) << "the replay did not win";
  EXPECT_EQ(WithoutBuildTimes(drawn), WithoutBuildTimes(ReadAll(dir_ / "not-drawn/trace.jsonl")));
  // The same picture: still drawings the run that drew every frame took from kept images put
  // their layers on in one go, within a few levels of painting them (most pixels within one).
  SDL_Surface* a = IMG_Load((dir_ / "drawn/last.png").c_str());
  SDL_Surface* b = IMG_Load((dir_ / "not-drawn/last.png").c_str());
  ASSERT_TRUE(a && b) << IMG_GetError();
  SDL_Surface* pa = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* pb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0);
  ASSERT_EQ(pa->w, pb->w);
  ASSERT_EQ(pa->h, pb->h);
  int most = 0, beyondRounding = 0;
  for (int y = 0; y < pa->h; ++y)
    for (int x = 0; x < pa->w; ++x) {
      const uint32_t ca = static_cast<const uint32_t*>(pa->pixels)[y * (pa->pitch / 4) + x];
      const uint32_t cb = static_cast<const uint32_t*>(pb->pixels)[y * (pb->pitch / 4) + x];
      int here = 0;
      for (int shift = 0; shift < 32; shift += 8)
        here = std::max(here, std::abs(int((ca >> shift) & 0xff) - int((cb >> shift) & 0xff)));
      most = std::max(most, here);
      beyondRounding += here > 2;
    }
  EXPECT_LE(most, 16) << "the last frames differ";
  EXPECT_LE(beyondRounding, pa->w * pa->h / 500) << "the last frames differ";
  for (SDL_Surface* s : {a, b, pa, pb}) SDL_FreeSurface(s);
}

// --until-game-over ends a run in the frame its level is over, once the input has played out;
// without it the run goes on (the level is taken down after its win window).
TEST_F(ProgramTest, UntilGameOverStopsWhenTheLevelIsOver) {
  auto frames = [&](const std::string& name, bool untilGameOver) {
    const fs::path out = dir_ / name;
    std::vector<std::string> args = {"--headless",
                                     "--frames",
                                     "400",
                                     "--size",
                                     "180x320",
                                     "--level",
                                     "Levels/Draw/Level10",
                                     "--input",
                                     "assets/resources/Levels/Draw/Level10.solution.jsonl",
                                     "--data-dir",
                                     (out / "data").string(),
                                     "--trace",
                                     (out / "trace.jsonl").string()};
    if (untilGameOver) args.push_back("--until-game-over");
    EXPECT_EQ(RunProgram(args), 0);
    int64_t last = 0, over = -1;
    for (const nlohmann::json& j : inkpaw::test::ReadTrace(out / "trace.jsonl")) {
      last = std::max<int64_t>(last, j.value("frame", int64_t(0)));
      if (j.value("kind", "") == "game_over" && j.value("accepted", false) && over < 0)
        over = j.value("frame", int64_t(0));
    }
    return std::make_pair(over, last);
  };
  const auto [wonAt, last] = frames("until", true);
  ASSERT_GT(wonAt, 0) << "the solution did not end the level";
  EXPECT_EQ(last, wonAt);
  const auto [wonToo, lastToo] = frames("on", false);
  EXPECT_EQ(wonToo, wonAt);
  EXPECT_GT(lastToo, wonAt);
}

}  // namespace
