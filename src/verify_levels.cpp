#include "src/verify_levels.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <numeric>
#include <ostream>
#include <system_error>
#include <thread>

#include "platform/services/paths.h"

extern char** environ;

namespace inkpaw {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr double kFrameStep = 1.0 / 30;
// A won solution must still win this many frames later.
constexpr int kShiftFrames[] = {3, 6};
// Other orders of an order level's taps tried at most.
constexpr size_t kMaxOtherOrders = 23;
// Time given to a level after its input ends: game-over delays are up to 3 s.
constexpr double kTailSeconds = 12;
constexpr const char* kFixedNow = "2026-12-23T10:00:00";
// A child plays on this long after its level is over, so a loss just after a win is seen.
constexpr const char* kAfterGameOverSeconds = "1.1";

std::optional<Json> ParseLine(const std::string& line) {
  Json j = Json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// A field of a line read from a file: a value of another type reads as the default.
double NumberField(const Json& j, const char* key, double def) {
  const auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : def;
}
std::string TextField(const Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
bool FlagField(const Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

double EventTime(const Json& j) {
  if (auto t = j.find("t"); t != j.end() && t->is_number()) return t->get<double>();
  if (auto f = j.find("frame"); f != j.end() && f->is_number())
    return f->get<double>() * kFrameStep;
  return 0;
}

// The start of an action the cut drops: a stroke, a drag or a tap.
bool IsActionStart(const Json& j) {
  return j.contains("down") || j.contains("drag") || j.contains("tap");
}

std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
  return lines;
}

bool WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const std::string& line : lines) out << line << '\n';
  return static_cast<bool>(out);
}

// "Levels/Draw/Level12" sorts after "Levels/Draw/Level2".
bool LevelOrder(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    size_t digits = s.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
    long number = -1;
    if (digits < s.size()) {
      // A number no long holds sorts last.
      const auto [end, error] = std::from_chars(s.data() + digits, s.data() + s.size(), number);
      if (error != std::errc()) number = std::numeric_limits<long>::max();
    }
    return std::make_pair(s.substr(0, digits), number);
  };
  return split(a) < split(b);
}

// The processors this process may run on (its affinity, as `taskset` sets it), at least 1.
size_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return std::max(std::thread::hardware_concurrency(), 1u);
}

// One child run of the program; its output goes to `log`.
struct Child {
  pid_t pid = -1;
};

Child Spawn(const fs::path& program, std::vector<std::string> args, const fs::path& log) {
  args.insert(args.begin(), program.string());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  Child child;
  if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
    child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// One child run of a level: what it plays and whether it must be won.
struct Job {
  size_t level = 0;  // index into the levels
  std::string what;  // "with its solution", "with no input", ...
  bool mustWin = false;
  fs::path dir;
  fs::path input;  // empty: no input
  long long frames = 0;
  LevelRun result;
};

std::string Describe(const LevelRun& run) {
  if (!run.ran) return "the game exited with status " + std::to_string(run.exitStatus);
  if (!run.ended) return "no game over";
  return (run.won ? "won " : "lost ") + run.type + " at frame " + std::to_string(run.frame);
}

std::string Fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

}  // namespace

LevelRun ReadLevelRun(const fs::path& trace) {
  LevelRun run;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto j = ParseLine(line);
    if (!j) continue;
    const std::string kind = TextField(*j, "kind");
    const auto at = j->find("frame");
    const long long frame = at != j->end() && at->is_number_integer() ? at->get<long long>() : 0;
    if (kind == "game_over" && !run.ended && FlagField(*j, "accepted")) {
      run.ended = true;
      run.won = FlagField(*j, "isWin");
      run.type = TextField(*j, "type");
      run.frame = frame;
    } else if (kind == "game_over" && run.won && !FlagField(*j, "isWin")) {
      if (run.lossAfterWin < 0) run.lossAfterWin = frame - run.frame;
    } else if (kind == "stroke") {
      run.ink += NumberField(*j, "ink", 0);
    } else if (kind == "authoring_error" && run.authoringError.empty()) {
      run.authoringError = TextField(*j, "error");
      if (run.authoringError.empty()) run.authoringError = "(no text)";
    }
  }
  return run;
}

std::vector<std::string> CutLastStroke(const std::vector<std::string>& lines) {
  size_t last = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (auto j = ParseLine(lines[i]); j && IsActionStart(*j)) last = i;
  return std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(last));
}

std::vector<std::string> ShiftScript(const std::vector<std::string>& lines, double seconds) {
  std::vector<std::string> shifted;
  for (const std::string& line : lines) {
    auto j = ParseLine(line);
    if (!j) {
      shifted.push_back(line);
      continue;
    }
    if (auto t = j->find("t"); t != j->end() && t->is_number()) {
      *t = t->get<double>() + seconds;
    } else if (auto f = j->find("frame"); f != j->end() && f->is_number()) {
      *f = f->get<long long>() + std::llround(seconds / kFrameStep);
    }
    shifted.push_back(j->dump());
  }
  return shifted;
}

std::optional<std::vector<std::string>> ShiftStrokes(const std::vector<std::string>& lines,
                                                     double dx, double dy) {
  const double px = dx / kStrokeShiftWorld * kStrokeShiftPixels;
  const double py = dy / kStrokeShiftWorld * kStrokeShiftPixels;
  bool moved = false;
  // A point [x, y], {"screen": [x, y]} or {"world": [x, y(, z)]} moved; other points stay.
  auto move = [&](Json& point) {
    Json* xy = &point;
    double sx = px, sy = py;
    if (point.is_object()) {
      if (point.contains("world")) {
        xy = &point["world"];
        sx = dx, sy = dy;
      } else if (point.contains("screen")) {
        xy = &point["screen"];
      } else {
        return;
      }
    }
    if (!xy->is_array() || xy->size() < 2 || !(*xy)[0].is_number() || !(*xy)[1].is_number()) return;
    (*xy)[0] = (*xy)[0].get<double>() + sx;
    (*xy)[1] = (*xy)[1].get<double>() + sy;
    moved = true;
  };
  std::vector<std::string> shifted;
  for (const std::string& line : lines) {
    auto j = ParseLine(line);
    if (!j) {
      shifted.push_back(line);
      continue;
    }
    for (const char* action : {"down", "move", "up"})
      if (auto it = j->find(action); it != j->end()) move(*it);
    if (auto drag = j->find("drag"); drag != j->end() && drag->is_object())
      for (const char* end : {"from", "to"})
        if (auto it = drag->find(end); it != drag->end()) move(*it);
    shifted.push_back(j->dump());
  }
  if (!moved) return std::nullopt;
  return shifted;
}

bool DeclaresOrder(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const size_t first = line.find_first_not_of(" \t");
    const size_t last = line.find_last_not_of(" \t\r");
    if (first != std::string::npos && line.substr(first, last - first + 1) == kOrderLine)
      return true;
  }
  return false;
}

std::vector<std::vector<std::string>> OtherTapOrders(const std::vector<std::string>& lines,
                                                     size_t limit) {
  std::vector<size_t> at;  // the lines that are taps
  std::vector<Json> taps;
  for (size_t i = 0; i < lines.size(); ++i)
    if (auto j = ParseLine(lines[i]); j && j->contains("tap")) {
      at.push_back(i);
      taps.push_back((*j)["tap"]);
    }
  std::vector<size_t> order(taps.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<std::vector<std::string>> orders;
  while (orders.size() < limit && std::next_permutation(order.begin(), order.end())) {
    std::vector<std::string> script = lines;
    for (size_t k = 0; k < at.size(); ++k) {
      Json j = *ParseLine(lines[at[k]]);
      j["tap"] = taps[order[k]];
      script[at[k]] = j.dump();
    }
    // Two taps at the same target in a different order play the same: not another order.
    if (script != lines) orders.push_back(std::move(script));
  }
  return orders;
}

double ScriptLength(const std::vector<std::string>& lines) {
  double end = 0;
  for (const std::string& line : lines) {
    auto j = ParseLine(line);
    if (!j) continue;
    double t = EventTime(*j);
    if (auto drag = j->find("drag"); drag != j->end() && drag->is_object())
      t += NumberField(*drag, "duration", 0);
    end = std::max(end, t);
  }
  return end;
}

std::vector<std::string> ShippedLevels(const fs::path& resources) {
  std::vector<std::string> levels;
  std::error_code ec;
  const fs::path root = resources / "Levels";
  if (!fs::is_directory(root, ec)) return levels;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!it->is_regular_file() || !name.starts_with("Level") || !name.ends_with(".json")) continue;
    const std::string number = name.substr(5, name.size() - 5 - 5);
    if (number.empty() || !std::all_of(number.begin(), number.end(),
                                       [](unsigned char c) { return std::isdigit(c) != 0; }))
      continue;
    fs::path rel = fs::relative(it->path(), resources, ec);
    std::string level = rel.generic_string();
    levels.push_back(level.substr(0, level.size() - 5));
  }
  std::sort(levels.begin(), levels.end(), LevelOrder);
  return levels;
}

std::optional<std::vector<std::string>> SelectLevels(const std::vector<std::string>& shipped,
                                                     const std::vector<std::string>& wanted,
                                                     std::string* error) {
  if (wanted.empty()) return shipped;
  auto under = [](const std::string& level, const std::string& item) {
    return level == item || (level.starts_with(item) && level[item.size()] == '/');
  };
  for (const std::string& item : wanted) {
    if (std::none_of(shipped.begin(), shipped.end(),
                     [&](const std::string& level) { return under(level, item); })) {
      if (error) *error = item;
      return std::nullopt;
    }
  }
  std::vector<std::string> picked;
  for (const std::string& level : shipped)
    if (std::any_of(wanted.begin(), wanted.end(),
                    [&](const std::string& item) { return under(level, item); }))
      picked.push_back(level);
  return picked;
}

int VerifyLevels(const Options& options, const fs::path& programPath, std::ostream& out) {
  const fs::path assets = ink::FindAssetsFolder(options.assetsDir, programPath);
  if (assets.empty()) {
    out << "inkpaw: cannot find the assets folder (use --assets DIR)\n";
    return 2;
  }
  const fs::path resources = assets / "resources";
  std::string unknown;
  const std::optional<std::vector<std::string>> picked =
      SelectLevels(ShippedLevels(resources), options.levels, &unknown);
  if (!picked) {
    out << "inkpaw: --levels: no shipped level is \"" << unknown << "\" or under it (under "
        << (resources / "Levels").string() << ")\n";
    return 2;
  }
  const std::vector<std::string>& levels = *picked;
  if (levels.empty()) {
    out << "no level under " << (resources / "Levels").string() << "\n";
    return 1;
  }
  std::error_code ec;
  const fs::path work =
      fs::temp_directory_path(ec) / ("inkpaw-verify-" + std::to_string(::getpid()));
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);

  // The runs of each level: its solution (and the same later), no input, the solution without
  // its last action, and for an order level its taps in the other orders.
  std::vector<Job> jobs;
  std::vector<std::string> missing(levels.size());  // why a level has no runs
  for (size_t i = 0; i < levels.size(); ++i) {
    const fs::path file = resources / (levels[i] + kSolutionSuffix);
    if (!fs::is_regular_file(file, ec)) {
      missing[i] = "no solution: " + (levels[i] + kSolutionSuffix) + " is missing";
      continue;
    }
    const std::vector<std::string> solution = ReadLines(file);
    const double shiftMax = kShiftFrames[std::size(kShiftFrames) - 1] * kFrameStep;
    const long long frames = static_cast<long long>(
        std::ceil((ScriptLength(solution) + shiftMax + kTailSeconds) / kFrameStep));
    auto add = [&](std::string what, bool mustWin, std::optional<std::vector<std::string>> input) {
      Job job{i,       std::move(what),
              mustWin, work / (std::to_string(i) + "-" + std::to_string(jobs.size())),
              {},      frames,
              {}};
      fs::create_directories(job.dir, ec);
      if (input) {
        job.input = job.dir / "input.jsonl";
        WriteLines(job.input, *input);
      }
      jobs.push_back(std::move(job));
    };
    add("with its solution", true, solution);
    for (int shift : kShiftFrames)
      add(std::to_string(shift) + " frames later", true, ShiftScript(solution, shift * kFrameStep));
    add("with no input", false, std::nullopt);
    add("without its last action", false, CutLastStroke(solution));
    if (DeclaresOrder(solution))
      for (std::vector<std::string>& other : OtherTapOrders(solution, kMaxOtherOrders))
        add("with its taps in another order", false, std::move(other));
    const double d = kStrokeShiftWorld;
    if (auto off = ShiftStrokes(solution, d, d))
      add("with its strokes a few pixels up and right", true, std::move(off));
    if (auto off = ShiftStrokes(solution, -d, -d))
      add("with its strokes a few pixels down and left", true, std::move(off));
  }

  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const fs::path program = ec ? programPath : self;
  // One child at a time per processor this process may run on, or --jobs; each finished one
  // makes room for the next.
  const size_t parallel = options.jobs > 0 ? size_t(options.jobs) : UsableProcessors();
  std::vector<std::pair<pid_t, size_t>> running;  // child, job
  auto finishOne = [&] {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    auto it = std::find_if(running.begin(), running.end(), [&](auto& r) { return r.first == pid; });
    if (it == running.end()) {  // not one of ours, or no child left
      if (pid < 0) running.clear();
      return;
    }
    Job& job = jobs[it->second];
    running.erase(it);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status)
                                       : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    job.result = ReadLevelRun(job.dir / "trace.jsonl");
    job.result.ran = code == 0;
    job.result.exitStatus = code;
  };
  // A run that must not win plays to its last frame, one that must win stops soon after its
  // script: the long ones start first, longest first, so none is left running alone at the end.
  std::vector<size_t> order(jobs.size());
  std::iota(order.begin(), order.end(), size_t(0));
  auto length = [&](size_t i) { return jobs[i].mustWin ? 0 : jobs[i].frames; };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return length(a) > length(b); });
  for (size_t i : order) {
    while (running.size() >= parallel) finishOne();
    Job& job = jobs[i];
    std::vector<std::string> args = {"--headless",
                                     "--assets",
                                     assets.string(),
                                     "--data-dir",
                                     (job.dir / "data").string(),
                                     "--now",
                                     kFixedNow,
                                     "--level",
                                     levels[job.level],
                                     "--frames",
                                     std::to_string(job.frames),
                                     "--until-game-over",
                                     "--after-game-over",
                                     kAfterGameOverSeconds,
                                     "--trace",
                                     (job.dir / "trace.jsonl").string()};
    if (!job.input.empty()) args.insert(args.end(), {"--input", job.input.string()});
    for (const auto& [key, value] : options.settings)
      args.insert(args.end(), {"--set", key + "=" + value});
    // The child's store is thrown away with the work folder: it need not outlive a power cut.
    args.insert(args.end(), {"--set", "store.synced=false"});
    const Child child = Spawn(program, std::move(args), job.dir / "output.txt");
    if (child.pid < 0) {
      job.result.ran = false;
      job.result.exitStatus = -1;
      continue;
    }
    running.emplace_back(child.pid, i);
  }
  while (!running.empty()) finishOne();

  int passed = 0, failed = 0;
  size_t next = 0;  // the first job of the level being reported
  for (size_t i = 0; i < levels.size(); ++i) {
    std::string problem = missing[i];
    const LevelRun* solved = nullptr;
    std::string kept;
    for (; next < jobs.size() && jobs[next].level == i; ++next) {
      const Job& job = jobs[next];
      if (!solved) solved = &job.result;
      if (problem.empty() && !job.result.authoringError.empty()) {
        problem = "an authoring error " + job.what + ": " + job.result.authoringError;
        kept = job.dir.string();
        continue;
      }
      const bool ok = job.result.ran && job.result.won == job.mustWin;
      const long long near = job.result.lossAfterWin;
      const bool byAHair = job.mustWin && ok && near >= 0 && near <= kNearLossFrames;
      if ((ok && !byAHair) || !problem.empty()) continue;
      problem = byAHair
                    ? "won by a hair " + job.what + ": " + Describe(job.result) +
                          ", and a loss was reported " + std::to_string(near) + " frames later"
                    : (job.mustWin ? "not won " : "won ") + job.what + ": " + Describe(job.result);
      kept = job.dir.string();
    }
    const bool ended = solved && solved->ended;
    out << levels[i] << "  " << (problem.empty() ? "passed" : "FAILED") << "  "
        << (ended ? solved->type : std::string("-")) << "  frames " << (solved ? solved->frame : 0)
        << "  ink " << Fixed(solved ? solved->ink : 0);
    if (!problem.empty()) {
      out << "  (" << problem;
      if (!kept.empty()) out << "; the run is kept in " << kept;
      out << ")";
    }
    out << '\n';
    (problem.empty() ? passed : failed) += 1;
  }
  out << passed << " passed, " << failed << " failed\n";
  if (failed == 0) fs::remove_all(work, ec);
  return failed == 0 ? 0 : 1;
}

}  // namespace inkpaw
