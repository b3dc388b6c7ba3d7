// The game scene played end to end by the built program: a mode's start button builds its
// current level, the back button returns to the start menu, and settings survive a restart.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/data/prefs_store.h"
#include "tests/src/run_program.h"

namespace {

namespace fs = std::filesystem;
using inkpaw::test::ProgramTest;
using inkpaw::test::ReadTrace;
using inkpaw::test::RunProgram;
using Json = nlohmann::json;

constexpr const char* kStartMenu = "UI Root/Start Window/";

// The trace records of the game's own kinds, as short strings in order:
// "state StartMenu>LoadLevel", "level built Levels/Puzzle/Level1", "clock 0 stopped", ...
std::vector<std::string> GameSteps(const fs::path& trace) {
  std::vector<std::string> steps;
  for (const Json& r : ReadTrace(trace)) {
    const std::string kind = r.value("kind", "");
    if (kind == "state") {
      steps.push_back("state " + r.value("from", "") + ">" + r.value("to", ""));
    } else if (kind == "level") {
      steps.push_back("level " + r.value("event", "") + " " + r.value("path", ""));
    } else if (kind == "ad" && r.value("format", "") == "interstitial" &&
               (r.value("event", "") == "displayed" || r.value("event", "") == "hidden")) {
      steps.push_back("interstitial " + r.value("event", ""));
    } else if (kind == "level_clock") {
      steps.push_back(std::string("clock ") + (r.value("timeScale", 1.0) == 0 ? "0" : "1") +
                      (r.value("stopped", false) ? " stopped" : ""));
    }
  }
  return steps;
}

class GameFlowProgramTest : public ProgramTest {
 protected:
  int Play(const std::vector<std::string>& script, int frames, const std::string& run) {
    fs::path input = dir_ / (run + ".jsonl");
    std::ofstream out(input);
    out << inkpaw::test::kCloseBonusPanel << "\n";
    for (const std::string& line : script) out << line << "\n";
    out.close();
    return RunProgram({"--headless", "--frames", std::to_string(frames), "--data-dir",
                       (dir_ / "data").string(), "--now", "2026-12-23T10:00:00", "--input",
                       input.string(), "--trace", (dir_ / (run + ".trace")).string()});
  }
  static std::string Tap(double t, const std::string& widget) {
    return "{\"t\":" + std::to_string(t) + ",\"tap\":{\"widget\":\"" + widget + "\"}}";
  }
};

TEST_F(GameFlowProgramTest, EachModeButtonBuildsItsLevelAndBackReturnsToTheStartMenu) {
  const std::string back = "UI Root/Game Window/Top Bar/Back";
  // Leaving the first level shows a paced interstitial (the gate is open at start); its close
  // button comes after its countdown. Leaving the second level comes too soon for another.
  ASSERT_EQ(Play({Tap(0.5, std::string(kStartMenu) + "Puzzle Mode/Start"), Tap(2.0, back),
                  Tap(5.5, "Ad Overlay/Card/Close"),
                  Tap(6.0, std::string(kStartMenu) + "Draw Mode/Start"), Tap(7.5, back)},
                 260, "modes"),
            0);
  std::vector<std::string> steps = GameSteps(dir_ / "modes.trace");
  const std::vector<std::string> expected = {
      "clock 1",  // the clock's first frame
      "state StartMenu>LoadLevel",
      "level built Levels/Puzzle/Level1",
      "state LoadLevel>Game",
      "level removed Levels/Puzzle/Level1",
      "state Game>StartMenu",
      "interstitial displayed",  // the network reports it on the next frame
      "interstitial hidden",
      // Drawing mode: the clock stops before the level is built.
      "state StartMenu>LoadLevel",
      "clock 0 stopped",
      "level built Levels/Draw/Level1",
      "state LoadLevel>Game",
      "clock 0",  // a drawing level: frozen until its physics start
      "level removed Levels/Draw/Level1",
      "state Game>StartMenu",
      "clock 1",
  };
  EXPECT_EQ(steps, expected);
}

TEST_F(GameFlowProgramTest, PuzzleLevelOneIsWonByTappingItsPinAndItsWinPaysCoins) {
  // The start menu's first mode builds Puzzle level 1; a tap on the pin's handle frees the hero,
  // which walks home; the win window's Continue pays 50 coins and builds level 2 once its
  // interstitial is closed.
  ASSERT_EQ(
      Play({Tap(0.5, std::string(kStartMenu) + "Puzzle Mode/Start"),
            R"({"t":1.5,"tap":{"object":"Level1/Pin1/Bar/Handle"}})",
            Tap(14.0, "UI Root/Win Window/Card/Continue"), Tap(17.5, "Ad Overlay/Card/Close")},
           600, "puzzle"),
      0);
  bool won = false;
  int coins = -1;
  std::vector<std::string> built;
  for (const Json& r : ReadTrace(dir_ / "puzzle.trace")) {
    const std::string kind = r.value("kind", "");
    if (kind == "game_over" && r.value("accepted", false))
      won = r.value("isWin", false) && r.value("type", "") == "Win_Home";
    if (kind == "coins") coins = r.value("currency", -1);
    if (kind == "level" && r.value("event", "") == "built") built.push_back(r.value("path", ""));
  }
  EXPECT_TRUE(won);
  EXPECT_EQ(coins, 50);
  EXPECT_EQ(built, (std::vector<std::string>{"Levels/Puzzle/Level1", "Levels/Puzzle/Level2"}));
}

TEST_F(GameFlowProgramTest, SettingsSwitchedInTheWindowSurviveARestart) {
  const std::string rows = "UI Root/Settings/Card/Rows/";
  ASSERT_EQ(Play({Tap(0.5, std::string(kStartMenu) + "Settings Button"),
                  Tap(1.0, rows + "Vibration/Toggle"), Tap(1.3, rows + "Music/Toggle"),
                  Tap(1.6, "UI Root/Settings/Card/Close")},
                 75, "first"),
            0);
  // The first run vibrated once at start-up (vibration was on), the second does not.
  auto vibrations = [&](const std::string& run) {
    int n = 0;
    for (const Json& r : ReadTrace(dir_ / (run + ".trace"))) n += r.value("kind", "") == "vibrate";
    return n;
  };
  EXPECT_EQ(vibrations("first"), 1);
  ASSERT_EQ(Play({}, 10, "second"), 0);
  EXPECT_EQ(vibrations("second"), 0);

  ink::PrefsStore store;
  ASSERT_TRUE(store.Open(dir_ / "data/prefs.db"));
  EXPECT_EQ(store.GetInt("GameSettings_isVibrationOn", 1), 0);
  EXPECT_EQ(store.GetInt("GameSettings_isMusicOn", 1), 0);
  EXPECT_EQ(store.GetInt("GameSettings_isSoundOn", 1), 1);
  EXPECT_EQ(store.GetInt("GameSettings_isShadowsOn", 1), 1);
}

}  // namespace
