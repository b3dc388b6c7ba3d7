// Runs the built program as a separate process, as a player or CI would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
