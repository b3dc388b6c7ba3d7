#pragma once
// Command-line options of the inkpaw program.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/date_time.h"

namespace inkpaw {

struct Options {
  bool help = false;
  bool headless = false;
  std::optional<int64_t> frames;     // stop after this many frames
  bool untilGameOver = false;        // stop once a level is over and the input script has ended
  double afterGameOver = 0;          // with untilGameOver: seconds of play after the level is over
  std::optional<double> fixedDt;     // frame step in seconds; headless runs default to 1/30
  std::filesystem::path dataDir;     // store, analytics, notifications; empty: the per-user folder
  std::filesystem::path assetsDir;   // empty: found next to the program
  std::optional<ink::DateTime> now;  // the device clock starts there
  std::string scene;                 // empty: the start scene of the settings
  std::filesystem::path trace;
  std::vector<std::pair<std::string, std::string>> settings;  // --set key=value
  std::filesystem::path input;                                // input script played into the game
  std::filesystem::path record;      // the run's input written as an input script
  std::filesystem::path screenshot;  // PNG of the last frame
  int64_t screenshotEvery = 0;       // with screenshotDir: a PNG every N frames
  std::filesystem::path screenshotDir;
  int width = 0, height = 0;  // window or offscreen size; 0: from the settings
  std::string level;          // a level to play at once ("Levels/Draw/Level3"); empty: the menu
  bool verifyLevels = false;  // replay every shipped level's solution and report
  int jobs = 0;               // the level check's child runs at once; 0: one per processor
  std::vector<std::string> levels;  // the levels or mode folders the check takes; empty: all
  std::string crash;  // development aid, not in --help: "signal" or "exception" after frame 1
};

// Parses argv; on a wrong option returns nullopt with one line in *error.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string* error);

std::string UsageText();

}  // namespace inkpaw
