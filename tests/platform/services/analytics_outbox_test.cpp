// The analytics outbox and the embedded analytics service: events kept across a reopen and a
// cut-off line, a damaged file kept aside, and the outbox against a collector on the loopback
// address that accepts, refuses, is down or answers too late: an event leaves the outbox only
// once accepted, and the collector keeps every event once.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/analytics_local.h"
#include "platform/services/analytics_outbox.h"
#include "platform/services/crash_handler.h"
#include "tests/platform/services/test_collector.h"

namespace ink::test {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test an empty folder of its own and a captured log. The outbox tests use
// it directly under an alias, and the service tests derive from it, so both look at the same
// outbox file.
class AnalyticsDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs going on at the same time apart, and the test name keeps the tests
    // of one run apart.
    dir_ = fs::temp_directory_path() /
           ("inkpaw-analytics-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id would otherwise be opened as an
    // outbox with events already waiting.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Log::SetStderrEnabled(false);
  }
  void TearDown() override {
    Log::SetStderrEnabled(true);
    fs::remove_all(dir_);
  }
  // The path the service itself uses inside dir_, so a test can close the service and open its
  // file with a bare AnalyticsOutbox.
  fs::path File() const { return dir_ / LocalAnalytics::kOutboxName; }
  // Read in binary so the comparisons see the exact bytes, newlines included. A missing file also
  // reads as an empty string, so an empty result alone does not prove that the file exists.
  std::string Read() const {
    std::ifstream in(File(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Ids in the order of pending(), which the tests expect to be oldest first.
  static std::vector<std::string> Ids(const AnalyticsOutbox& box) {
    std::vector<std::string> ids;
    for (const auto& r : box.pending()) ids.push_back(r.id);
    return ids;
  }
  // The smallest record the tests need, as one line without its newline. The id is pasted in
  // unescaped, so it must hold no quotes or backslashes.
  static std::string Event(const std::string& id) {
    return R"({"id":")" + id + R"(","type":"event","name":"E"})";
  }
  fs::path dir_;
  LogCapture log_;
};

// ---- the file ----------------------------------------------------------------------------------

using AnalyticsOutboxTest = AnalyticsDir;

TEST_F(AnalyticsOutboxTest, KeepsEventsAcrossAReopenUntilSentAndEmptiesOnceAllAreSent) {
  {
    // The inner scope destroys this outbox before the same file is opened again, as a restart of
    // the program would.
    AnalyticsOutbox box;
    ASSERT_TRUE(box.Open(File(), nullptr));
    for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(box.Append(id, Event(id)));
    // An id the outbox does not hold is passed over: of a, b and c only a goes.
    std::vector<std::string> sent = {"a", "unknown"};
    box.MarkSent(sent);
    EXPECT_EQ(Ids(box), (std::vector<std::string>{"b", "c"}));
  }
  AnalyticsOutbox box;
  std::vector<LogLine> notes;
  ASSERT_TRUE(box.Open(File(), &notes));
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(Ids(box), (std::vector<std::string>{"b", "c"}));
  // Read after the second Open, so this fixes what Open leaves behind, one line for each waiting
  // event and no trace of a. It says nothing about what MarkSent wrote before.
  EXPECT_EQ(Read(), Event("b") + "\n" + Event("c") + "\n") << "compacted on open";
  std::vector<std::string> rest = {"b", "c"};
  box.MarkSent(rest);
  // Marking the last waiting events empties the file at once, with the outbox still open.
  EXPECT_EQ(Read(), "");
  // If the outbox kept writing at its old offset after the file was emptied, the new record would
  // follow a gap of zero bytes and the exact comparison would fail.
  box.Append("d", Event("d"));
  EXPECT_EQ(Read(), Event("d") + "\n") << "appends go to the start of the emptied file";
}

TEST_F(AnalyticsOutboxTest, ACutOffLastLineIsDroppedAndEverythingBeforeItKept) {
  {
    std::ofstream out(File(), std::ios::binary);
    // Two whole lines, then a record broken off inside a key and without a newline, as a program
    // stopped in the middle of a write would leave it.
    out << Event("a") << "\n"
        << Event("b") << "\n"
        << R"({"id":"c","ty)";
  }
  AnalyticsOutbox box;
  std::vector<LogLine> notes;
  ASSERT_TRUE(box.Open(File(), &notes));
  EXPECT_EQ(Ids(box), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(notes.size(), 1u);
  // A cut-off end is only a warning, while a bad line in the middle of the file is an error in the
  // next test.
  EXPECT_EQ(notes[0].level, LogLevel::Warning);
  EXPECT_NE(notes[0].text.find("the last line was cut off"), std::string::npos) << notes[0].text;
  // The fragment has to be gone from the file before this append. Otherwise d would be joined to
  // it on one line and be lost at the next Open, which the second outbox checks while the first is
  // still open.
  box.Append("d", Event("d"));
  AnalyticsOutbox again;
  ASSERT_TRUE(again.Open(File(), nullptr));
  EXPECT_EQ(Ids(again), (std::vector<std::string>{"a", "b", "d"}));
}

TEST_F(AnalyticsOutboxTest, ADamagedLineKeepsACopyOfTheFileAsideAndTheOtherEventsStay) {
  // Damaged twice (within the same second, as a test runs): each copy kept is its own.
  const std::string originals[] = {Event("a") + "\nnot json at all\n" + Event("b") + "\n",
                                   Event("a") + "\n{\"half\": \n" + Event("b") + "\n"};
  for (const std::string& original : originals) {
    {
      std::ofstream out(File(), std::ios::binary);
      out << original;
    }
    AnalyticsOutbox box;
    std::vector<LogLine> notes;
    ASSERT_TRUE(box.Open(File(), &notes));
    EXPECT_EQ(Ids(box), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].level, LogLevel::Error);
    EXPECT_NE(notes[0].text.find(File().string() + " line 2: not an outbox record"),
              std::string::npos)
        << notes[0].text;
  }
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename().string().find(".damaged-") == std::string::npos) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    copies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A directory is listed in no set order, so both sides are sorted before they are compared.
  // Comparing the whole lists catches a missing copy, an extra one and one that differs by a byte.
  std::sort(copies.begin(), copies.end());
  std::vector<std::string> expected(std::begin(originals), std::end(originals));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(copies, expected);
}

TEST_F(AnalyticsOutboxTest, TrimDropsTheOldestAndTheDropSurvivesAReopen) {
  AnalyticsOutbox box;
  ASSERT_TRUE(box.Open(File(), nullptr));
  for (int i = 0; i < 5; ++i) box.Append(std::to_string(i), Event(std::to_string(i)));
  // Trim takes the number to keep and returns how many it dropped: 5 events trimmed to 3 lose 0
  // and 1. The reopen shows that the drop reached the file and not just the memory.
  EXPECT_EQ(box.Trim(3), 2u);
  AnalyticsOutbox again;
  ASSERT_TRUE(again.Open(File(), nullptr));
  EXPECT_EQ(Ids(again), (std::vector<std::string>{"2", "3", "4"}));
}

TEST_F(AnalyticsOutboxTest, AFolderThatCannotBeWrittenKeepsEventsInMemoryWithAnError) {
  AnalyticsOutbox box;
  std::vector<LogLine> notes;
  // The folder "missing" was never created, so the file cannot be opened. Open reports this by its
  // result and by one error note.
  EXPECT_FALSE(box.Open(dir_ / "missing" / "outbox.jsonl", &notes));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].level, LogLevel::Error);
  // False here means the event is not on disk. It is still held in memory, as the next line
  // checks, so a caller must not append it a second time.
  EXPECT_FALSE(box.Append("a", Event("a")));
  EXPECT_EQ(Ids(box), (std::vector<std::string>{"a"}));
}

// ---- the service against a collector ------------------------------------------------------

class LocalAnalyticsTest : public AnalyticsDir {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test waits on a collector
  // that did not start.
  void SetUp() override {
    AnalyticsDir::SetUp();
    ASSERT_TRUE(collector_.ok());
  }

  // Times short enough for a test: a failed send is tried again after 0.05 s, then 0.1 s, then 0.2
  // s, which is the bound. The batch size of 50 is what splits 120 events into three requests.
  LocalAnalyticsConfig Config(const std::string& collector) {
    LocalAnalyticsConfig c;
    c.collector = collector;
    c.batchSize = 50;
    c.timeout = 2;
    c.retryMin = 0.05;
    c.retryMax = 0.2;
    return c;
  }
  // Works on dir_ each time, so a second call after the first service is gone carries on with the
  // same outbox. An empty collector address means that nothing is sent.
  std::unique_ptr<LocalAnalytics> Open(const std::string& collector, bool collect = true) {
    auto service = std::make_unique<LocalAnalytics>(dir_, Config(collector));
    service->SetAnalyticsCollectionEnabled(collect);
    return service;
  }
  // Logs events that alternate between parameters (P0, P2, ...) and a name alone (E1, E3, ...),
  // and returns the ids the service gave them.
  std::vector<std::string> LogEvents(LocalAnalytics& service, int count) {
    std::vector<std::string> ids;
    // The earlier count serves as the index of the first new record. That holds only while nothing
    // leaves the outbox in between, so log the events before pumping frames.
    size_t before = service.pendingCount();
    for (int i = 0; i < count; ++i) {
      if (i % 2)
        service.LogEvent("E" + std::to_string(i));
      else
        service.LogEvent("P" + std::to_string(i),
                         std::vector<AnalyticsParameter>{{"level", int64_t(i)}, {"x", 0.5}});
    }
    auto records = service.PendingRecords();
    for (size_t i = before; i < records.size(); ++i) ids.push_back(records[i]["id"]);
    return ids;
  }
  // Runs frames (each pumping the service) until `done` or about `seconds` pass.
  static bool Pump(LocalAnalytics& service, const std::function<bool()>& done,
                   double seconds = 10) {
    // The steady clock keeps the limit right even if the system time is changed during the test.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      // The frame comes before the question, so at least one frame runs even when the condition
      // already holds. The result is false only when the time ran out.
      service.BeginFrame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  std::set<std::string> Kept() const {
    std::set<std::string> ids;
    for (const auto& [id, e] : collector_.kept()) ids.insert(id);
    return ids;
  }

  // Services are locals of the test bodies, so they are destroyed before this member and never
  // outlive the collector they talk to.
  TestCollector collector_;
};

TEST_F(LocalAnalyticsTest, AnAcceptingCollectorGetsEveryEventOnceInBatchesAndTheOutboxEmpties) {
  auto service = Open(collector_.url());
  service->SetUserProperty("sign_up_method", "Linux");
  std::vector<std::string> ids = LogEvents(*service, 120);
  ASSERT_EQ(ids.size(), 120u);
  ASSERT_TRUE(Pump(*service, [&] { return service->pendingCount() == 0; }));

  EXPECT_EQ(Kept(), std::set<std::string>(ids.begin(), ids.end()));
  // The kept events are unique by id and would hide a resend, so the number of times each id
  // arrived is checked separately.
  for (const auto& [id, times] : collector_.received()) EXPECT_EQ(times, 1) << id;
  auto batches = collector_.batches();
  // 120 events in batches of 50 make requests of 50, 50 and 20.
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].size(), 50u);
  EXPECT_EQ(batches[2].size(), 20u);
  EXPECT_EQ(batches[0].front(), ids.front()) << "oldest first";
  nlohmann::json body = collector_.bodies()[0];
  EXPECT_EQ(body["app"], "inkpaw");
  EXPECT_EQ(body["build"], CrashHandler::BuildId());
  EXPECT_EQ(body["userProperties"]["sign_up_method"], "Linux");
  nlohmann::json first = collector_.kept()[ids[0]];
  EXPECT_EQ(first["name"], "P0");
  EXPECT_EQ(first["type"], "event");
  EXPECT_EQ(first["params"]["level"], 0);
  EXPECT_EQ(first["params"]["x"], 0.5);
  EXPECT_FALSE(first["session"].get<std::string>().empty());
  // The second event is E1, logged without parameters: its record leaves the key out instead of
  // carrying an empty object.
  EXPECT_FALSE(collector_.kept()[ids[1]].contains("params")) << "an event by name alone";

  // The service is closed before its file is opened by a bare outbox, which shows that the sent
  // events are gone from disk too.
  service.reset();
  AnalyticsOutbox box;
  ASSERT_TRUE(box.Open(File(), nullptr));
  EXPECT_EQ(box.size(), 0u);
}

TEST_F(LocalAnalyticsTest, ARefusingCollectorKeepsTheEventsAndBacksOffUntilItAccepts) {
  collector_.SetMode(TestCollector::Mode::Refuse);
  auto service = Open(collector_.url());
  std::vector<std::string> ids = LogEvents(*service, 10);
  ASSERT_TRUE(Pump(*service, [&] { return collector_.batches().size() >= 3; }));
  EXPECT_EQ(service->pendingCount(), 10u);
  EXPECT_TRUE(Kept().empty());
  // When the third request has arrived, two failures have been handled, so the wait has gone from
  // 0.05 to 0.1 s. The third answer may or may not be in yet, hence the range up to 0.2.
  EXPECT_GE(service->backoffSeconds(), 0.1) << "the back-off doubles";
  EXPECT_LE(service->backoffSeconds(), 0.2) << "up to its bound";
  EXPECT_EQ(log_.Count("Analytics: the collector did not take a batch of 10 events (HTTP 500); the "
                       "events wait in the outbox and are sent again later"),
            1)
      << "one warning for a run of failures";

  collector_.SetMode(TestCollector::Mode::Accept);
  ASSERT_TRUE(Pump(*service, [&] { return service->pendingCount() == 0; }));
  EXPECT_EQ(Kept(), std::set<std::string>(ids.begin(), ids.end()));
  EXPECT_TRUE(log_.Contains("Analytics: the collector accepts events again"));
  EXPECT_EQ(service->backoffSeconds(), 0);
}

TEST_F(LocalAnalyticsTest, ACollectorThatIsDownKeepsTheEventsUntilItComesUp) {
  // Port and address are noted before the stop, because the collector started later must answer at
  // the same place.
  const int port = collector_.port();
  const std::string url = collector_.url();
  collector_.Stop();
  auto service = Open(url);
  std::vector<std::string> ids = LogEvents(*service, 5);
  // The wait reaches 0.2 s only after several failed attempts, so the events are shown to survive
  // more than one.
  ASSERT_TRUE(Pump(*service, [&] { return service->backoffSeconds() >= 0.2; }));
  EXPECT_EQ(service->pendingCount(), 5u);
  EXPECT_TRUE(
      log_.ContainsPart("Analytics: the collector did not take a batch of 5 events (no "
                        "answer: "));
  EXPECT_FALSE(log_.ContainsPart("/v1/events")) << "the address is not logged";

  TestCollector back(port);
  ASSERT_TRUE(back.ok());
  ASSERT_TRUE(Pump(*service, [&] { return service->pendingCount() == 0; }));
  // Kept() reads collector_, which is stopped here, so the ids are gathered from the second
  // collector by hand.
  std::set<std::string> kept;
  for (const auto& [id, e] : back.kept()) kept.insert(id);
  EXPECT_EQ(kept, std::set<std::string>(ids.begin(), ids.end()));
}

TEST_F(LocalAnalyticsTest, AnAnswerPastTheTimeoutIsSentAgainAndTheCollectorKeepsItOnce) {
  collector_.SetMode(TestCollector::Mode::Late, 1.5);
  LocalAnalyticsConfig config = Config(collector_.url());
  // The answer comes after 1.5 s, well past this limit of 0.3 s, so the service gives up on a
  // request the collector did receive.
  config.timeout = 0.3;
  LocalAnalytics service(dir_, config);
  service.SetAnalyticsCollectionEnabled(true);
  std::vector<std::string> ids = LogEvents(service, 4);
  ASSERT_TRUE(Pump(service, [&] { return service.backoffSeconds() > 0; }));
  EXPECT_EQ(service.pendingCount(), 4u) << "no answer in time: nothing leaves the outbox";
  EXPECT_TRUE(log_.ContainsPart("(no answer: "));

  collector_.SetMode(TestCollector::Mode::Accept);
  ASSERT_TRUE(Pump(service, [&] { return service.pendingCount() == 0; }));
  EXPECT_EQ(Kept(), std::set<std::string>(ids.begin(), ids.end()));
  // At least 2 and not exactly 2, since more than one attempt may time out before the collector is
  // switched to accepting.
  for (const std::string& id : ids) EXPECT_GE(collector_.received()[id], 2) << "sent again";
}

TEST_F(LocalAnalyticsTest, NothingIsSentWhileCollectionIsOffAndEventsStayInTheOutbox) {
  auto service = Open(collector_.url(), false);
  LogEvents(*service, 3);
  // A condition that is never true makes Pump run its full 0.3 s, longer than the longest retry
  // wait, so a send that should not happen has time to show.
  Pump(
      *service, [] { return false; }, 0.3);
  EXPECT_TRUE(collector_.batches().empty());
  EXPECT_EQ(service->pendingCount(), 3u);
  service->SetAnalyticsCollectionEnabled(true);
  ASSERT_TRUE(Pump(*service, [&] { return service->pendingCount() == 0; }));
}

TEST_F(LocalAnalyticsTest, ABatchInFlightWhenTheServiceStopsStaysInTheOutbox) {
  collector_.SetMode(TestCollector::Mode::Hold);
  auto service = Open(collector_.url());
  std::vector<std::string> ids = LogEvents(*service, 3);
  // Both conditions are needed: the request has reached the collector, and the service is still
  // waiting for its answer.
  ASSERT_TRUE(
      Pump(*service, [&] { return service->sending() && collector_.batches().size() == 1; }));
  // The service goes before the hold is lifted, so no answer can take the events out of the outbox
  // first.
  service.reset();  // as the program quits with the request unanswered
  collector_.Release();

  auto again = Open(collector_.url());
  EXPECT_EQ(again->pendingCount(), 3u);
  ASSERT_TRUE(Pump(*again, [&] { return again->pendingCount() == 0; }));
  EXPECT_EQ(Kept(), std::set<std::string>(ids.begin(), ids.end()));
}

TEST_F(LocalAnalyticsTest, NoCollectorKeepsEveryEventInTheOutboxFile) {
  auto service = Open("");
  std::vector<std::string> ids = LogEvents(*service, 3);
  service->RecordNonFatal("boom");
  Pump(
      *service, [] { return false; }, 0.1);
  service.reset();
  AnalyticsOutbox box;
  ASSERT_TRUE(box.Open(File(), nullptr));
  ASSERT_EQ(box.size(), 4u);
  // The three logged events have indexes 0 to 2, so the non-fatal error is the record at index 3.
  nlohmann::json error = nlohmann::json::parse(box.pending()[3].json);
  EXPECT_EQ(error["type"], "error");
  EXPECT_EQ(error["params"]["message"], "boom");
}

TEST_F(LocalAnalyticsTest, AMalformedCollectorAddressFailsTheCheckWithoutNamingIt) {
  auto service = Open("ftp://127.0.0.1/secret-token");
  // Starts from the opposite of the expected result, so a callback that never came would fail the
  // test as well.
  DependencyStatus status = DependencyStatus::Available;
  service->CheckAndFixDependencies([&](DependencyStatus s) { status = s; });
  service->WaitForDependencyChecks();
  service->BeginFrame();
  EXPECT_EQ(status, DependencyStatus::UnavailableInvalid);
  EXPECT_TRUE(log_.ContainsPart("analytics.collector is not an http or https address"));
  EXPECT_FALSE(log_.ContainsPart("secret-token"));
}

TEST_F(LocalAnalyticsTest, ASessionEndsAfterTheTimeOutWithoutEvents) {
  auto service = Open("");
  service->SetSessionTimeout(std::chrono::milliseconds(50));
  service->LogEvent("a");
  service->LogEvent("b");
  // More than twice the 50 ms limit. The first two events are logged back to back and share a
  // session, and only c comes after the gap.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  service->LogEvent("c");
  auto records = service->PendingRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["session"], records[1]["session"]);
  EXPECT_NE(records[1]["session"], records[2]["session"]);
}

TEST_F(LocalAnalyticsTest, CrashReportingHandsOnEachReportOnceAndTurnsLoggedErrorsIntoReports) {
  {
    // The stream is closed at the end of this block, so the whole report is on disk before the
    // service looks for it.
    std::ofstream out(dir_ / "crash-1766484000-42.txt");
    out << "inkpaw crash report\ntime: 1766484000\nbuild: abc\nrun: 00ff\npid: 42\n"
           "signal: 11 SIGSEGV\nbacktrace:\n"
           "build/inkpaw(_ZN3ink12CrashHandler12CrashForTestESt17basic_string_viewIcSt11char_"
           "traitsIcEE+0x4c) [0x1]\nlog:\n[error] last words\nend\n";
  }
  auto service = Open("");
  // Has to come before the errors are logged, since it is what turns them into records. With no
  // collector set, the records stay pending and can be examined.
  service->StartCrashReporting();
  service->BeginFrame();
  ink::Log::Error("something broke");
  ink::Log::Error("something broke");  // the same text again at once is not reported twice
  ink::Log::Warning("only a warning");
  auto records = service->PendingRecords();
  // One crash and one error: the repeated text and the warning add nothing.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["type"], "crash");
  // The file name without its extension plus the run value from the report, so the id depends only
  // on the report itself.
  EXPECT_EQ(records[0]["id"], "crash-1766484000-42-00ff");
  EXPECT_EQ(records[0]["params"]["signal"], "11 SIGSEGV");
  EXPECT_EQ(records[0]["params"]["crashTime"], "2025-12-23T10:00:00.000Z");
  // The report holds the mangled symbol, and the record must hold the readable C++ name.
  EXPECT_NE(
      records[0]["params"]["backtrace"].get<std::string>().find(
          "ink::CrashHandler::CrashForTest(std::basic_string_view<char, std::char_traits<char> >)"),
      std::string::npos)
      << records[0]["params"]["backtrace"];
  EXPECT_EQ(records[0]["params"]["log"], "[error] last words");
  EXPECT_EQ(records[1]["type"], "error");
  EXPECT_EQ(records[1]["params"]["message"], "something broke");
  EXPECT_TRUE(fs::exists(dir_ / "crash-1766484000-42.reported.txt"));
  EXPECT_TRUE(CrashReports::Pending(dir_).empty());

  service.reset();
  auto again = Open("");
  again->StartCrashReporting();
  again->BeginFrame();
  // The two records are those the first service left in the outbox. A third would mean that the
  // renamed report had been picked up again.
  EXPECT_EQ(again->pendingCount(), 2u) << "a reported report is not handed on again";
}

TEST_F(LocalAnalyticsTest, OnlyTheNewestReportedCrashReportsAreKept) {
  // Written out of order on purpose: 10 is created after 30, yet 10 is the one that goes, so age
  // is judged by the number in the name and not by when the file was written.
  for (int t : {30, 10, 20})
    std::ofstream(dir_ / ("crash-" + std::to_string(t) + "-1.reported.txt")) << "x";
  CrashReports::Prune(dir_, 2);
  EXPECT_FALSE(fs::exists(dir_ / "crash-10-1.reported.txt"));
  EXPECT_TRUE(fs::exists(dir_ / "crash-20-1.reported.txt"));
  EXPECT_TRUE(fs::exists(dir_ / "crash-30-1.reported.txt"));
}

}  // namespace
}  // namespace ink::test
