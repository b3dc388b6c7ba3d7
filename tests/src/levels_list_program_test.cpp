// The levels list played end to end by the built program, as a player would: from the start
// menu a mode's list button opens the list on the page of the current level, a page button
// turns to the first page, the finger scrolls the tiles (a tile scrolled out of the view takes
// no tap) and back, and a tap on a passed level plays it again.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/data/prefs_store.h"
#include "tests/src/run_program.h"

namespace {

namespace fs = std::filesystem;
using inkpaw::test::ProgramTest;
using inkpaw::test::ReadAll;
using inkpaw::test::ReadTrace;
using inkpaw::test::RunProgram;
using Json = nlohmann::json;

constexpr const char* kList = "UI Root/Levels List/";

// Sets countLevels of the mode object `name` in a scene's object tree.
bool SetModeLevels(Json& node, const std::string& name, int count) {
  if (node.value("name", "") == name)
    for (Json& c : node["components"])
      if (c.value("type", "") == "QW_Mode") return c["countLevels"] = count, true;
  if (node.contains("children"))
    for (Json& child : node["children"])
      if (SetModeLevels(child, name, count)) return true;
  return false;
}

class LevelsListProgramTest : public ProgramTest {
 protected:
  // The shipped assets, with a drawing mode of 150 levels so that it has two pages (the first
  // ten are the shipped levels; the others are only tiles here).
  fs::path AssetsWithLongDrawMode() {
    return AssetsWithGameScene([](Json& scene) {
      bool found = false;
      for (Json& root : scene["objects"]) found = found || SetModeLevels(root, "Draw", 150);
      EXPECT_TRUE(found) << "no Draw mode in the game scene";
    });
  }
  static std::string Tap(double t, const std::string& widget) {
    return "{\"t\":" + std::to_string(t) + ",\"tap\":{\"widget\":\"" + widget + "\"}}";
  }
  // A finger drag on the list, from and to screen heights (pixels from the bottom).
  static std::string Drag(double t, int fromY, int toY, double seconds) {
    return "{\"t\":" + std::to_string(t) + ",\"drag\":{\"from\":[270," + std::to_string(fromY) +
           "],\"to\":[270," + std::to_string(toY) + "],\"duration\":" + std::to_string(seconds) +
           "}}";
  }
};

TEST_F(LevelsListProgramTest, FromTheMenuAModesListOpensOnItsPageScrollsAndReplaysAPassedLevel) {
  const fs::path data = dir_ / "data";
  {
    ink::PrefsStore store;
    ASSERT_TRUE(store.Open(data / "prefs.db"));
    store.SetInt("QW_LevelsController_currentLevel_draw", 120);
    store.SetInt("QW_ListOfLevels_lastPassedLevel_draw", 119);
    store.Save();
  }
  const std::string tile8 = std::string(kList) + "Card/Scroll View/Grid/Tile 7";
  const fs::path input = dir_ / "list.jsonl";
  std::ofstream(input) << inkpaw::test::kCloseBonusPanel << "\n"
                       << Tap(0.5, "UI Root/Start Window/Draw Mode/Levels") << "\n"
                       << Tap(1.0, std::string(kList) + "Pages/Page0") << "\n"
                       << Drag(1.5, 400, 600, 1.0) << "\n"  // slowly up: the first rows leave
                       << Tap(3.5, tile8) << "\n"           // scrolled out: no tap
                       << Drag(4.0, 400, 200, 0.3) << "\n"  // back past the top, springing back
                       << Tap(5.5, tile8) << "\n";
  ASSERT_EQ(RunProgram({"--headless", "--frames", "190", "--assets",
                        AssetsWithLongDrawMode().string(), "--data-dir", data.string(), "--input",
                        input.string(), "--trace", (dir_ / "trace.jsonl").string()}),
            0);

  std::vector<std::string> steps;
  for (const Json& r : ReadTrace(dir_ / "trace.jsonl")) {
    const std::string kind = r.value("kind", "");
    if (kind == "state") {
      steps.push_back("state " + r.value("from", "") + ">" + r.value("to", ""));
    } else if (kind == "levels_list") {
      steps.push_back("page " + std::to_string(r.value("page", -1)) + " current " +
                      std::to_string(r.value("current", -1)) + " of " +
                      std::to_string(r.value("count", -1)));
    } else if (kind == "level") {
      steps.push_back("level " + r.value("event", "") + " " + r.value("path", ""));
    } else if (kind == "log" && r.value("level", "") == "error") {
      steps.push_back("error " + r.value("text", ""));
    }
  }
  const std::vector<std::string> expected = {
      "state StartMenu>LevelsList",
      "page 1 current 120 of 150",  // the page that holds the current level
      "state LevelsList>LevelsList",    "page 0 current 120 of 150",
      "state LevelsList>LoadLevel",  // only the second tap reached the tile
      "level built Levels/Draw/Level8", "state LoadLevel>Game",
  };
  EXPECT_EQ(steps, expected);

  ink::PrefsStore store;
  ASSERT_TRUE(store.Open(data / "prefs.db"));
  EXPECT_EQ(store.GetInt("QW_LevelsController_currentLevel_draw", 0), 8);
  EXPECT_EQ(store.GetInt("QW_ListOfLevels_lastPassedLevel_draw", 0), 119);
}

}  // namespace
