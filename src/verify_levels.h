#pragma once
// --verify-levels: every shipped level that has a recorded solution is played three times by
// child runs of this program, each headless from an empty store: with its solution (it must be
// won), with no input and with the solution cut before its last stroke (neither may be won).
// One line per level, then "N passed, M failed". The children run side by side, as many as there
// are processors; they draw nothing and each stops once its level is over (--until-game-over),
// so the check's time follows the levels' play time rather than a fixed length.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "src/options.h"

namespace inkpaw {

// Where a level's solution lives: beside its template, "<level>.solution.jsonl".
constexpr const char* kSolutionSuffix = ".solution.jsonl";

struct LevelRun {
  bool ran = false;  // the child ran and exited with status 0
  int exitStatus = 0;
  bool ended = false;  // an accepted game-over report was traced
  bool won = false;
  std::string type;  // the game-over type, e.g. "Win_Home"
  long long frame = 0;
  double ink = 0;  // ink used by the strokes drawn, in world units
};

// What the trace of one run says.
LevelRun ReadLevelRun(const std::filesystem::path& trace);
// The input script without its last stroke (its last "down" or "drag" line and what follows).
std::vector<std::string> CutLastStroke(const std::vector<std::string>& lines);
// Seconds until the script's last event ends.
double ScriptLength(const std::vector<std::string>& lines);
// Level paths with a solution under <resources>/Levels, in mode and number order.
std::vector<std::string> LevelsWithSolutions(const std::filesystem::path& resources);

// Runs the whole check, printing to `out`; the program's exit status (0 when every level passed).
int VerifyLevels(const Options& options, const std::filesystem::path& programPath,
                 std::ostream& out);

}  // namespace inkpaw
