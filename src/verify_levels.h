#pragma once
// --verify-levels: every shipped level (Levels/<Mode>/Level<N>) must have a recorded solution
// beside it, and each is played by child runs of this program, each headless from an empty store:
//   - with its solution, and with the solution 3 and 6 frames later: each must be won;
//   - with no input, and with the solution without its last action: neither may be won;
//   - for a solution that declares that its point is the order of its taps ("# verify: order"
//     as a line of the script), with its taps in every other order: none may be won;
//   - for a solution with strokes, with its strokes a few pixels off, up and right and down and
//     left: each must be won.
// A won run fails all the same when a loss was reported within a second of its win (a win by a
// hair, before the hero is caught). A level without a solution fails, and so does a level that
// reports an authoring error when it is played (a trace record of kind "authoring_error", such
// as a pipe board whose water reaches an end before any tap). One line per level, then "N
// passed, M failed". The children run side by side, one per processor (or --jobs); their stores
// are not synced to the disk (the work folder is thrown away); they draw nothing and each stops
// once its level is over (--until-game-over) and a second more has passed, so the check's time
// follows the levels' play time rather than a fixed length.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "src/options.h"

namespace inkpaw {

// Where a level's solution lives: beside its template, "<level>.solution.jsonl".
constexpr const char* kSolutionSuffix = ".solution.jsonl";
// The line of a solution that declares that the order of its taps is the level's point. Input
// scripts skip lines that start with '#', so the solution still plays as it is.
constexpr const char* kOrderLine = "# verify: order";

struct LevelRun {
  bool ran = false;  // the child ran and exited with status 0
  int exitStatus = 0;
  bool ended = false;  // an accepted game-over report was traced
  bool won = false;
  std::string type;  // the game-over type, e.g. "Win_Home"
  long long frame = 0;
  double ink = 0;  // ink used by the strokes drawn, in world units
  // Frames between the accepted win and the nearest loss report (accepted or not) after it; -1
  // without a win or without such a report.
  long long lossAfterWin = -1;
  // The first authoring error the level reported (e.g. a pipe board decided at load); empty
  // when none.
  std::string authoringError;
};

// A win with a loss reported this many frames after it or fewer is a win by a hair.
constexpr long long kNearLossFrames = 30;
// How far the strokes of a solution are shifted: world units for world points, pixels for
// screen points (about the same at the default 540 x 960 screen).
constexpr double kStrokeShiftWorld = 0.05;
constexpr double kStrokeShiftPixels = 5;

// What the trace of one run says.
LevelRun ReadLevelRun(const std::filesystem::path& trace);
// The input script without its last action: its last "down", "drag" or "tap" line and what
// follows.
std::vector<std::string> CutLastStroke(const std::vector<std::string>& lines);
// The script with every event `seconds` later.
std::vector<std::string> ShiftScript(const std::vector<std::string>& lines, double seconds);
// The script with every pointer point of its strokes (down, move, up, drag) moved by (dx, dy)
// world units, or by (dx, dy) / kStrokeShiftWorld * kStrokeShiftPixels pixels where a point is
// on the screen; taps and points at named objects or widgets stay. Nullopt when no stroke point
// moved (the script has nothing to shift).
std::optional<std::vector<std::string>> ShiftStrokes(const std::vector<std::string>& lines,
                                                     double dx, double dy);
// Whether the script declares that the order of its taps matters (kOrderLine).
bool DeclaresOrder(const std::vector<std::string>& lines);
// The script with its taps' targets in each other order, each tap keeping its time; at most
// `limit` orders (every permutation but the script's own, in lexicographic order).
std::vector<std::vector<std::string>> OtherTapOrders(const std::vector<std::string>& lines,
                                                     size_t limit);
// Seconds until the script's last event ends.
double ScriptLength(const std::vector<std::string>& lines);
// Every shipped level under <resources>/Levels (Levels/<Mode>/Level<N>.json), in mode and number
// order, whether it has a solution or not.
std::vector<std::string> ShippedLevels(const std::filesystem::path& resources);

// The shipped levels that are one of `wanted` or under one of them (a mode folder such as
// "Levels/Draw"), in their order; all of them when `wanted` is empty. Nullopt with the item in
// *error when an item names no shipped level.
std::optional<std::vector<std::string>> SelectLevels(const std::vector<std::string>& shipped,
                                                     const std::vector<std::string>& wanted,
                                                     std::string* error);

// Runs the whole check, printing to `out`; the program's exit status (0 when every level passed).
int VerifyLevels(const Options& options, const std::filesystem::path& programPath,
                 std::ostream& out);

}  // namespace inkpaw
