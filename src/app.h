#pragma once
// The program around the engine: settings, store, clock, trace, the start scene, the frame loop.

#include <filesystem>
#include <memory>
#include <string>

#include "src/options.h"

namespace ink {
class Engine;
}

namespace inkpaw {

class App {
 public:
  explicit App(std::filesystem::path programPath);
  ~App();

  // Runs the game; returns the exit status (2 for a bad option or an unreadable file).
  int Run(const Options& options);

  // The steps of Run, for tests that drive the program without its loop.
  // Each returns false after writing one line to stderr.
  bool Setup(const Options& options);
  ink::Engine& engine() { return *engine_; }
  void RunHeadless(const Options& options);
  void Shutdown();

 private:
  bool LoadSettings(const Options& options);
  bool OpenStore(const Options& options);
  bool OpenScene(const Options& options);
  void Fail(const std::string& line);

  std::filesystem::path programPath_;
  std::filesystem::path assets_;
  std::unique_ptr<ink::Engine> engine_;
};

}  // namespace inkpaw
