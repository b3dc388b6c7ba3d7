#pragma once
// Shared by the tests that run the built program as a separate process, as a player or CI would:
// spawning it, a fresh folder per test, and reading back what it wrote.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace inkpaw::test {

namespace fs = std::filesystem;

// Starts build/inkpaw with `args` without waiting for it; its standard output goes to `out`
// (nowhere when empty) and its standard error to `errors` (the same file as the output when that
// is the same path, else left as the test's when empty). Its pid, or -1.
inline pid_t SpawnProgram(std::vector<std::string> args, const fs::path& out = {},
                          const fs::path& errors = {}) {
  args.insert(args.begin(), INK_PROGRAM);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const fs::path output = out.empty() ? fs::path("/dev/null") : out;
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!errors.empty() && errors == out) {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else if (!errors.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  pid_t pid = -1;
  int rc = posix_spawn(&pid, INK_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for a spawned program; its exit status, or -1 (not started, or ended by a signal).
inline int WaitForProgram(pid_t pid) {
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs build/inkpaw with `args` (its standard output goes nowhere); the exit status, or -1.
inline int RunProgram(std::vector<std::string> args) {
  return WaitForProgram(SpawnProgram(std::move(args)));
}

// As RunProgram, with the standard output and errors written to `out`.
inline int RunProgramTo(std::vector<std::string> args, const fs::path& out) {
  return WaitForProgram(SpawnProgram(std::move(args), out, out));
}

inline std::string ReadAll(const fs::path& file);

// The first line of an input script that plays from the start menu: the bonus panel opens by
// itself while today's daily reward is not taken, and the player closes it first.
inline constexpr const char* kCloseBonusPanel =
    R"({"t":0.4,"tap":{"widget":"UI Root/Bonus Panel/Card/Close"}})";

// As RunProgram, with what the program wrote to its standard error in `errors`.
inline int RunProgram(std::vector<std::string> args, std::string* errors) {
  const fs::path file =
      fs::temp_directory_path() / ("inkpaw-stderr-" + std::to_string(::getpid()) + ".txt");
  const int status = WaitForProgram(SpawnProgram(std::move(args), {}, file));
  *errors = ReadAll(file);
  fs::remove(file);
  return status;
}

inline std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The records of a trace file, one JSON object a line.
inline std::vector<nlohmann::json> ReadTrace(const fs::path& file) {
  std::vector<nlohmann::json> records;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) records.push_back(nlohmann::json::parse(line));
  return records;
}

// A fresh folder for each test, removed afterwards.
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

  // The shipped assets under dir_/assets, with the start scene and a copy of the game scene that
  // `edit` changed (the rest linked to the shipped files).
  fs::path AssetsWithGameScene(const std::function<void(nlohmann::json&)>& edit) {
    const fs::path shipped = INK_SOURCE_DIR "/assets";
    const fs::path assets = dir_ / "assets";
    fs::create_directories(assets / "scenes");
    fs::create_directory_symlink(shipped / "resources", assets / "resources");
    fs::create_symlink(shipped / "settings.json", assets / "settings.json");
    // The start scene, which loads the game scene behind the loading screen.
    fs::create_symlink(shipped / "scenes/Loading.json", assets / "scenes/Loading.json");
    nlohmann::json scene = nlohmann::json::parse(ReadAll(shipped / "scenes/Game.json"));
    edit(scene);
    std::ofstream(assets / "scenes/Game.json") << scene.dump(1);
    return assets;
  }

  fs::path dir_;
};

}  // namespace inkpaw::test
