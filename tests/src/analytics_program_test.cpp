// Analytics end to end through the built program: the outbox in the data folder holds a session's
// events; killed while it sends them to a collector on the loopback address, the program sends
// them again at the next start and the collector gets every event exactly once. A crash leaves a
// report in the data folder, and the next start hands it on once as a crash event.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/analytics_outbox.h"
#include "tests/platform/services/test_collector.h"
#include "tests/src/run_program.h"

namespace {

namespace fs = std::filesystem;
using inkpaw::test::ProgramTest;
using inkpaw::test::RunProgram;
using inkpaw::test::SpawnProgram;
using Json = nlohmann::json;

constexpr const char* kSkip = R"({"t":2.5,"tap":{"widget":"UI Root/Game Window/Top Bar/Skip"}})";
constexpr const char* kClose = R"({"t":8.5,"tap":{"widget":"Ad Overlay/Card/Close"}})";

class AnalyticsProgramTest : public ProgramTest {
 protected:
  fs::path Data() const { return dir_ / "data"; }
  fs::path Outbox() const { return Data() / "analytics-outbox.jsonl"; }

  std::vector<std::string> GameArgs(int frames, const std::string& collector) {
    std::ofstream(dir_ / "input.jsonl") << kSkip << "\n" << kClose << "\n";
    return {"--headless",
            "--frames",
            std::to_string(frames),
            "--data-dir",
            Data().string(),
            "--level",
            "Levels/Puzzle/Level1",
            "--input",
            (dir_ / "input.jsonl").string(),
            "--set",
            "analytics.collector=" + collector,
            "--set",
            "analytics.retryMin=0.05"};
  }
  // The pending records of the outbox, as a later start reads them.
  std::vector<Json> Pending() const {
    ink::AnalyticsOutbox box;
    std::vector<Json> records;
    if (!box.Open(Outbox(), nullptr)) return records;
    for (const auto& r : box.pending()) records.push_back(Json::parse(r.json));
    return records;
  }
  static std::set<std::string> Names(const std::vector<Json>& records) {
    std::set<std::string> names;
    for (const Json& r : records) names.insert(r["name"].get<std::string>());
    return names;
  }
  static bool WaitFor(const std::function<bool()>& done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

TEST_F(AnalyticsProgramTest, KilledWhileSendingNoEventIsLostAndNoneIsKeptTwice) {
  ink::test::TestCollector collector;
  ASSERT_TRUE(collector.ok());
  collector.SetMode(ink::test::TestCollector::Mode::Hold);

  // The first run sends its first batch, which the collector holds unanswered, and plays on
  // until the skip's events are in the outbox too; then it is killed.
  std::vector<std::string> first = GameArgs(100000, collector.url());
  first.insert(first.end(), {"--set", "analytics.timeout=120"});  // held until the kill
  pid_t pid = SpawnProgram(first);
  ASSERT_GT(pid, 0);
  bool held = collector.WaitForRequests(1, 60);
  bool skipped = WaitFor(
      [&] { return inkpaw::test::ReadAll(Outbox()).find("\"AD_Skip\"") != std::string::npos; },
      120);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(held) << "the program sent nothing";
  ASSERT_TRUE(skipped) << "the skip's events never reached the outbox";
  ASSERT_TRUE(WIFSIGNALED(status));

  std::vector<Json> kept1 = Pending();
  EXPECT_TRUE(Names(kept1).contains("AD_Skip"));
  std::vector<std::string> inFlight = collector.batches().at(0);
  ASSERT_FALSE(inFlight.empty());
  std::set<std::string> firstIds;
  for (const Json& r : kept1) firstIds.insert(r["id"].get<std::string>());
  for (const std::string& id : inFlight) EXPECT_TRUE(firstIds.contains(id)) << "unanswered: kept";

  // The next start sends everything that waits, the cut-off batch included.
  collector.Release();
  EXPECT_EQ(RunProgram(GameArgs(150, collector.url())), 0);

  std::map<std::string, Json> kept = collector.kept();
  std::map<std::string, int> received = collector.received();
  for (const std::string& id : firstIds) EXPECT_TRUE(kept.contains(id)) << "lost: " << id;
  std::set<std::string> resent(inFlight.begin(), inFlight.end());
  for (const auto& [id, times] : received)
    EXPECT_EQ(times, resent.contains(id) ? 2 : 1) << id << " arrived " << times << " times";
  std::set<std::string> keptIds;
  for (const auto& [id, e] : kept) keptIds.insert(id);
  EXPECT_EQ(keptIds.size(), received.size()) << "the collector keeps each id once";
  for (const Json& r : Pending())
    EXPECT_FALSE(kept.contains(r["id"].get<std::string>())) << "accepted, yet still waiting";
}

TEST_F(AnalyticsProgramTest, WithoutACollectorTheOutboxHoldsTheSessionsEvents) {
  EXPECT_EQ(RunProgram(GameArgs(60, "")), 0);
  std::vector<Json> records = Pending();
  std::set<std::string> names = Names(records);
  EXPECT_TRUE(names.contains("First_Start"));
  for (const Json& r : records) {
    EXPECT_TRUE(r.contains("id") && r.contains("time") && r.contains("session")) << r.dump();
    // The shipped scene has no crash-report test hooks: a player's start raises no test error.
    if (r["name"] == "app_error") {
      EXPECT_NE(r["params"]["message"], "Test exception please ignore!");
    }
  }
}

class CrashProgramTest : public AnalyticsProgramTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(CrashProgramTest, ACrashWritesAReportAndTheNextStartHandsItOnOnce) {
  const std::string kind = GetParam();
  std::vector<std::string> args = {"--headless", "--frames", "30", "--data-dir", Data().string()};
  std::vector<std::string> crash = args;
  crash.insert(crash.end(), {"--crash", kind});
  EXPECT_EQ(RunProgram(crash), -1) << "the program ends by its signal";

  std::vector<fs::path> reports;
  for (const auto& entry : fs::directory_iterator(Data()))
    if (entry.path().filename().string().starts_with("crash-")) reports.push_back(entry.path());
  ASSERT_EQ(reports.size(), 1u);
  std::string report = inkpaw::test::ReadAll(reports[0]);
  EXPECT_TRUE(report.starts_with("inkpaw crash report\ntime: ")) << report;
  EXPECT_NE(
      report.find(kind == "signal" ? "signal: 11 SIGSEGV\n"
                                   : "signal: none\nexception: std::runtime_error: crash test\n"),
      std::string::npos)
      << report;
  EXPECT_NE(report.find("log:\n"), std::string::npos);
  EXPECT_NE(report.find("[error] Crash test: " + kind + "\n"), std::string::npos) << report;
  EXPECT_TRUE(report.ends_with("end\n")) << report;

  for (int start = 0; start < 2; ++start) {
    ASSERT_EQ(RunProgram(args), 0);
    int crashes = 0;
    for (const Json& r : Pending()) {
      if (r["type"] != "crash") continue;
      ++crashes;
      EXPECT_EQ(r["name"], "app_crash");
      EXPECT_NE(r["params"]["backtrace"].get<std::string>().find("ink::CrashHandler::CrashForTest"),
                std::string::npos);
    }
    EXPECT_EQ(crashes, 1) << "start " << start + 1 << " after the crash";
  }
  std::string reported = reports[0].string();
  reported.replace(reported.size() - 4, 4, ".reported.txt");
  EXPECT_TRUE(fs::exists(reported)) << reported;
  EXPECT_FALSE(fs::exists(reports[0]));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashProgramTest, ::testing::Values("signal", "exception"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
