// The prize wheel played by the built program across runs, as a player comes back to it: each
// run starts at its own --now on the same data folder, and the stored spins and the cooldown carry
// the wheel from one run to the next — the free spin, the video spins after it (a restart gives
// none back), none left until the cooldown has run out, then a free spin again. Each spin pays
// its prize once, through the coin fly-in.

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

constexpr const char* kSpin = R"({"t":3.0,"tap":{"widget":"UI Root/Panel/Roulette/Spin"}})";
// The video counts down 5 s, then its close button ends it.
constexpr const char* kCloseVideo = R"({"t":8.8,"tap":{"widget":"Ad Overlay/Card/Close"}})";

// A panel of 90 % of the screen's width and 70 % of its height holding the window, as the bonus
// panel does. It lies over every window of the start menu, so no other window takes its taps,
// and its spin button keeps its own keys (item 7), apart from any other copy of the window.
constexpr const char* kPanel = R"({"name": "Panel", "components": [
  {"type": "UISprite", "color": "#FFF8EC", "depth": 200, "leftAnchor": {"relative": 0.05},
   "rightAnchor": {"relative": 0.95}, "bottomAnchor": {"relative": 0.15},
   "topAnchor": {"relative": 0.85}}],
  "children": [{"template": "Windows/Roulette", "name": "Roulette",
                "overrides": {"Spin:CustomTimeBasedItem.itemIndex": 7}}]})";

class RouletteProgramTest : public ProgramTest {
 protected:
  // The shipped assets, with the roulette window open in a panel over the start menu (the bonus
  // panel that shows it in the game is not part of this test).
  fs::path AssetsWithRouletteOpen() {
    return AssetsWithGameScene([](Json& scene) {
      bool found = false;
      for (Json& root : scene["objects"]) {
        if (root.value("name", "") != "UI Root") continue;
        root["children"].push_back(Json::parse(kPanel));
        found = true;
      }
      EXPECT_TRUE(found) << "no UI Root in the game scene";
    });
  }

  // One run from the start scene at `now` with the input `script`; its trace.
  std::vector<Json> Play(const fs::path& assets, const std::string& now,
                         const std::vector<std::string>& script, int frames) {
    std::string text;
    for (const std::string& line : script) text += line + "\n";
    std::ofstream(dir_ / "input.jsonl") << text;
    EXPECT_EQ(
        RunProgram({"--headless", "--frames", std::to_string(frames), "--assets", assets.string(),
                    "--data-dir", (dir_ / "data").string(), "--now", now, "--input",
                    (dir_ / "input.jsonl").string(), "--trace", (dir_ / "trace.jsonl").string()}),
        0);
    return ReadTrace(dir_ / "trace.jsonl");
  }

  int StoredInt(const std::string& key) {
    if (!fs::exists(dir_ / "data" / "prefs.db")) return -1;
    ink::PrefsStore store;
    EXPECT_TRUE(store.Open(dir_ / "data" / "prefs.db"));
    return store.GetInt(key, -1);
  }

  static int Count(const std::vector<Json>& trace, const std::string& kind, const std::string& key,
                   const std::string& value) {
    int n = 0;
    for (const Json& r : trace)
      if (r.value("kind", "") == kind && r.value(key, "") == value) ++n;
    return n;
  }
  // The coin changes of a run after its first (the balance loaded from the store).
  static std::vector<int> Payments(const std::vector<Json>& trace) {
    std::vector<int> paid;
    bool loaded = false;
    for (const Json& r : trace) {
      if (r.value("kind", "") != "coins") continue;
      if (loaded) paid.push_back(r.value("value", 0));
      loaded = true;
    }
    return paid;
  }
};

TEST_F(RouletteProgramTest, SpinsCarryAcrossRunsFromTheFreeSpinThroughTheVideosToTheNextPeriod) {
  const fs::path assets = AssetsWithRouletteOpen();
  struct Run {
    const char* now;
    std::vector<std::string> script;
    int frames;
    const char* event;  // the analytics event of the spin, empty when none is made
    int spinsLeft;      // stored after the run
  };
  const std::vector<Run> runs = {
      {"2026-12-23T10:00:00", {kSpin}, 300, "Free_Spin", 3},
      {"2026-12-23T10:30:00", {kSpin, kCloseVideo}, 480, "AD_Spin", 2},  // not 3: none given back
      {"2026-12-23T11:00:00", {kSpin, kCloseVideo}, 480, "AD_Spin", 1},
      {"2026-12-23T12:00:00", {kSpin, kCloseVideo}, 480, "AD_Spin", 0},
      {"2026-12-23T13:00:00", {kSpin, kCloseVideo}, 480, "", 0},  // none left: no video, no spin
      {"2026-12-23T14:00:30", {kSpin}, 300, "Free_Spin", 3},      // four hours on: free again
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.now);
    const int before = std::max(StoredInt("shopcurrency"), 0);
    const std::vector<Json> trace = Play(assets, run.now, run.script, run.frames);
    const bool spun = run.event[0] != '\0';
    EXPECT_EQ(Count(trace, "analytics", "event", "Free_Spin") +
                  Count(trace, "analytics", "event", "AD_Spin"),
              spun ? 1 : 0);
    if (spun) {
      EXPECT_EQ(Count(trace, "analytics", "event", run.event), 1);
    }
    EXPECT_EQ(Count(trace, "ad", "event", "displayed") > 0, std::string(run.event) == "AD_Spin");
    EXPECT_EQ(StoredInt("timebaseditem_7_video_shown"), run.spinsLeft);

    const std::vector<int> paid = Payments(trace);
    ASSERT_EQ(paid.size(), spun ? 1u : 0u) << "one payment a spin";
    if (spun) {
      EXPECT_GE(paid[0], 20);
      EXPECT_LE(paid[0], 200);
      EXPECT_EQ(StoredInt("shopcurrency"), before + paid[0]);
    }
    for (const Json& r : trace)
      if (r.value("kind", "") == "log" && r.value("level", "") == "error")
        ADD_FAILURE() << "error line: " << r.value("text", "");
  }
}

}  // namespace
