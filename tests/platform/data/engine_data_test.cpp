// The data layer's part of an engine: the store flushes after a frame once its interval has
// passed, is saved when the app pauses or quits and when the engine goes (after the scene
// objects, whose last writes it keeps); the app's notifications reach the systems after the
// components; an engine built without its data is reported.

#include "platform/data/engine_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/platform/core/engine_fixture.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;

// Writes "<name>.<call>" for the app's notifications it gets, after the components.
class NotedSystem : public EngineSystem {
 public:
  explicit NotedSystem(CallLog& log) : log_(log) {}
  void OnApplicationPause(bool paused) override {
    log_.push_back(paused ? "system.Pause" : "system.Resume");
  }
  void OnApplicationQuit() override { log_.push_back("system.Quit"); }

 private:
  CallLog& log_;
};

class EngineDataTest : public ::testing::Test {
 protected:
  EngineDataTest()
      : file_(fs::temp_directory_path() / ("inkpaw_engine_data_" + std::to_string(getpid())) /
              "prefs.db") {
    fs::remove_all(file_.parent_path());
  }
  ~EngineDataTest() override { fs::remove_all(file_.parent_path()); }

  // An engine whose data has a store on the file, flushing once a second.
  std::unique_ptr<Engine> MakeEngine() {
    auto engine = std::make_unique<Engine>();
    auto store = std::make_unique<PrefsStore>();
    EXPECT_TRUE(store->Open(file_));
    engine->AddSystem<EngineData>(*engine).SetPrefs(std::move(store));
    return engine;
  }
  // What a fresh store on the file reads for `key`.
  int Stored(const std::string& key) {
    PrefsStore reader;
    EXPECT_TRUE(reader.Open(file_));
    return reader.GetInt(key, -1);
  }

  fs::path file_;
};

TEST_F(EngineDataTest, TheStoreFlushesAfterAFrameOnceItsIntervalHasPassed) {
  auto engine = MakeEngine();
  PrefsStore& prefs = PrefsOf(*engine);
  prefs.SetInt("coins", 5);
  for (int i = 0; i < 15; ++i) engine->Step(1.0 / 30);  // half a second
  EXPECT_EQ(prefs.PendingCount(), 1u);
  EXPECT_EQ(Stored("coins"), -1);
  for (int i = 0; i < 18; ++i) engine->Step(1.0 / 30);
  EXPECT_EQ(prefs.PendingCount(), 0u);
  EXPECT_EQ(Stored("coins"), 5);
}

TEST_F(EngineDataTest, PauseAndQuitSaveTheStoreAndResumeDoesNot) {
  auto engine = MakeEngine();
  PrefsStore& prefs = PrefsOf(*engine);
  prefs.SetInt("a", 1);
  engine->Pause(false);
  EXPECT_EQ(prefs.PendingCount(), 1u);
  engine->Pause(true);
  EXPECT_EQ(Stored("a"), 1);
  prefs.SetInt("b", 2);
  engine->Quit();
  EXPECT_EQ(Stored("b"), 2);
}

TEST_F(EngineDataTest, WritesOfTheLastOnDestroyAreSavedWhenTheEngineGoes) {
  CallLog calls;
  auto engine = MakeEngine();
  Engine& e = *engine;
  Recorder& r = e.CreateObject("keeper").AddComponent<Recorder>(calls);
  r.on["OnDestroy"] = [&e] { PrefsOf(e).SetInt("last", 7); };
  e.Step(1.0 / 30);
  engine.reset();
  EXPECT_EQ(Stored("last"), 7);
}

TEST_F(EngineDataTest, AppNotificationsReachTheSystemsAfterTheComponents) {
  CallLog calls;
  Engine engine;
  engine.AddSystem<EngineData>(engine);
  engine.AddSystem<NotedSystem>(calls);
  engine.CreateObject("c").AddComponent<Recorder>(calls);
  engine.Step(1.0 / 30);
  calls.clear();
  engine.Pause(true);
  engine.Pause(false);
  engine.Quit();
  EXPECT_EQ(calls, (CallLog{"c.Pause", "system.Pause", "c.Resume", "system.Resume", "c.Quit",
                            "system.Quit"}));
}

TEST(EngineDataDeathTest, AnEngineWithoutItsDataIsReportedWithTheFix) {
  Engine engine;
  EXPECT_EQ(EngineData::Find(engine), nullptr);
  EXPECT_DEATH(PrefsOf(engine), "the engine has no EngineData \\(add it first");
}

}  // namespace
}  // namespace ink::test
