// Runs the built program as a separate process, as a player or CI would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/data/prefs_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

int RunProgram(std::vector<std::string> args) {
  args.insert(args.begin(), INK_PROGRAM);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, INK_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("inkpaw-program-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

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

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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
