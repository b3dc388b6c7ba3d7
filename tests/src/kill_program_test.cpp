// The program killed (SIGKILL) at random moments while it earns coins, wins levels and switches
// settings, many times over one store: after each kill the store opens cleanly, passes SQLite's
// integrity check, and holds every value the game had traced as saved at a save point.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/prefs_store.h"
#include "src/verify_levels.h"
#include "tests/src/run_program.h"

namespace {

namespace fs = std::filesystem;
using inkpaw::test::ProgramTest;
using inkpaw::test::SpawnProgram;
using Json = nlohmann::json;

constexpr unsigned kSeed = 20261223;
// Runs 0-2 and every fourth after finish; the other six are killed.
constexpr int kRuns = 12;
constexpr int kPlannedKills = 6;
constexpr const char* kLevel = "Levels/Draw/Level1";
// --level puts its mode on the level it opens, a plain write after the save point of the last
// win; every other key the runs save changes only at save points.
constexpr const char* kOpenedModesLevel = "QW_LevelsController_currentLevel_draw";

std::string IntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    verdict = statement && sqlite3_step(statement) == SQLITE_ROW
                  ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                  : sqlite3_errmsg(db);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return verdict;
}

// The "saved" records of a trace whose last line a kill may have cut short.
std::vector<Json> SavedRecords(const fs::path& trace) {
  std::vector<Json> saved;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    Json record = Json::parse(line, nullptr, false);
    if (record.is_object() && record.value("kind", "") == "saved" && record.value("ok", false) &&
        record.contains("key"))
      saved.push_back(std::move(record));
  }
  return saved;
}

class KillProgramTest : public ProgramTest {
 protected:
  // A run that plays the level's recorded solution and goes on from the win window: the win
  // saves the level, going on adds its coins.
  std::vector<std::string> LevelRun(const fs::path& trace) {
    const fs::path file = fs::path(INK_SOURCE_DIR) / "assets/resources" /
                          (std::string(kLevel) + inkpaw::kSolutionSuffix);
    std::vector<std::string> script;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) script.push_back(line);
    // The win window opens up to 12 s after the last stroke (the level runs, then waits).
    const double end = inkpaw::ScriptLength(script);
    std::ofstream out(dir_ / "level.jsonl");
    for (const std::string& line : script) out << line << "\n";
    out << R"({"t":)" << end + 12 << R"(,"tap":{"widget":"UI Root/Win Window/Card/Continue"}})"
        << "\n";
    // The continue's interstitial closes after its countdown; the coins come after it.
    out << R"({"t":)" << end + 15.5 << R"(,"tap":{"widget":"Ad Overlay/Card/Close"}})"
        << "\n";
    return {"--headless",
            "--frames",
            std::to_string(std::lround((end + 17.5) * 30)),
            "--level",
            kLevel,
            "--input",
            (dir_ / "level.jsonl").string(),
            "--trace",
            trace.string()};
  }
  // A run in the start menu that switches every setting in the settings window.
  std::vector<std::string> SettingsRun(const fs::path& trace) {
    const std::string rows = "UI Root/Settings/Card/Rows/";
    std::ofstream out(dir_ / "settings.jsonl");
    auto tap = [&](double t, const std::string& widget) {
      out << R"({"t":)" << t << R"(,"tap":{"widget":")" << widget << "\"}}\n";
    };
    out << inkpaw::test::kCloseBonusPanel << "\n";
    tap(0.5, "UI Root/Start Window/Settings Button");
    tap(1.0, rows + "Vibration/Toggle");
    tap(1.3, rows + "Music/Toggle");
    tap(1.6, rows + "Sound/Toggle");
    tap(1.9, rows + "Shadows/Toggle");
    tap(2.2, "UI Root/Settings/Card/Close");
    out.close();
    return {"--headless", "--frames",    "80", "--input", (dir_ / "settings.jsonl").string(),
            "--trace",    trace.string()};
  }
};

TEST_F(KillProgramTest, EverySavePointOutlivesAKillAndTheStoreStaysWhole) {
  SCOPED_TRACE("kill moments from seed " + std::to_string(kSeed));
  std::mt19937 rng(kSeed);
  const fs::path data = dir_ / "data";
  const fs::path store = data / "prefs.db";
  std::map<std::string, int64_t> saved;   // key -> the value last traced as saved
  std::map<std::string, int> savePoints;  // what was saved -> how often it was checked
  int kills = 0;
  int64_t wholeMs[2] = {0, 0};          // how long the last whole run of each kind took
  std::set<std::string> keysOfKind[2];  // the keys each kind of run has saved
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const fs::path trace = dir_ / ("run" + std::to_string(run) + ".trace");
    std::vector<std::string> args = run % 3 == 2 ? SettingsRun(trace) : LevelRun(trace);
    // A small screen: the runs are about the store, and drawing is most of a frame's time.
    args.insert(args.end(),
                {"--data-dir", data.string(), "--now", "2026-12-23T10:00:00", "--size", "90x160"});

    // The first run of each kind is left to finish (and so is every fourth after), so the game
    // makes progress whatever the kills hit; the others are killed at a random moment of a run
    // as long as the last whole one.
    const bool kind = run % 3 == 2;
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = SpawnProgram(args);
    ASSERT_GT(pid, 0);
    if (run >= 3 && run % 4 != 3) {
      std::uniform_int_distribution<int64_t> killAfterMs(20, std::max<int64_t>(wholeMs[kind], 40));
      std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
      kills += ::kill(pid, SIGKILL) == 0;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const bool killed = WIFSIGNALED(status);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      wholeMs[kind] = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - began)
                          .count();
    }

    for (const Json& record : SavedRecords(trace)) {
      const std::string key = record["key"].get<std::string>();
      if (key != kOpenedModesLevel) saved[key] = record["value"].get<int64_t>();
      keysOfKind[kind].insert(key);
      ++savePoints[record["what"].get<std::string>()];
    }
    if (!fs::exists(store)) continue;  // killed before the store was made
    ASSERT_EQ(IntegrityCheck(store), "ok");
    ink::PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(store)) << "the store did not open cleanly";
    for (auto& [key, value] : saved) {
      ASSERT_TRUE(prefs.HasKey(key)) << key;
      // A save point is traced after its commit: a kill between the two leaves the store one
      // save ahead of the trace, for a key this kind of run saves. That value is what the next
      // runs build on.
      if (killed && keysOfKind[kind].contains(key) && prefs.GetInt(key) != value) {
        value = prefs.GetInt(key);
        continue;
      }
      EXPECT_EQ(prefs.GetInt(key), value) << key;
    }
  }
  EXPECT_EQ(kills, kPlannedKills);
  // The runs reached each kind of save point.
  for (const char* what : {"coins", "level won", "setting"}) EXPECT_GT(savePoints[what], 0) << what;
}

}  // namespace
