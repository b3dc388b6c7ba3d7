#pragma once
// The program around the engine: settings, store, clock, trace, the platform (a window or an
// offscreen surface, input, sound, physics, drawing), the start scene and the frame loop.

#include <filesystem>
#include <memory>
#include <string>

#include "src/options.h"

namespace ink {
class Engine;
class Display;
}  // namespace ink

namespace inkpaw {

class App {
 public:
  explicit App(std::filesystem::path programPath);
  ~App();

  // Runs the game; returns the exit status (2 for a bad option or an unreadable file,
  // 1 when no window can be opened).
  int Run(const Options& options);

  // The steps of Run, for tests that drive the program without its loop.
  // Setup returns the exit status to stop with, or 0 to go on, after one line on stderr.
  int Setup(const Options& options);
  ink::Engine& engine() { return *engine_; }
  ink::Display& display() { return *display_; }
  void Loop(const Options& options);
  void Shutdown();

 private:
  bool CheckOutputs(const Options& options);
  bool LoadSettings(const Options& options);
  bool OpenStore(const Options& options);
  int OpenDisplay(const Options& options);
  bool AddSystems(const Options& options);
  bool OpenScene(const Options& options);
  bool CheckStartLevel(const Options& options);
  void Screenshots(const Options& options, int64_t frame, bool last);
  void Fail(const std::string& line);

  std::filesystem::path programPath_;
  std::filesystem::path assets_;
  std::filesystem::path dataDir_;  // the store, the analytics outbox, crash reports
  // The engine (and its systems) goes before the display it draws on.
  std::unique_ptr<ink::Display> display_;
  std::unique_ptr<ink::Engine> engine_;
};

}  // namespace inkpaw
