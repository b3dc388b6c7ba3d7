// The come-back reminder: scheduled and replaced on start, pause and resume, its text by language,
// the debug test notification, and the embedded service's schedule across runs, with a desktop
// that records what it was asked to do.

#include "retention/notifications.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/local_notifications.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {
namespace {

namespace fs = std::filesystem;

// A desktop that records what it is asked: shown titles, handed-over notifications by handle,
// and handles taken back.
class RecordingDesktop : public ink::DesktopNotifier {
 public:
  // The fixture and each desktop share this record by shared pointer. The service takes the
  // desktop over by unique pointer, so a test could not read the calls through the desktop itself,
  // and one record can span several runs of a test that restarts.
  struct Calls {
    std::vector<std::string> shown;
    std::vector<std::pair<std::string, double>> scheduled;  // handle, seconds
    std::vector<std::string> unscheduled;
    // When false, ScheduleLater records nothing and returns an empty handle, the sign that no
    // scheduler took the notification.
    bool hasScheduler = true;
  };
  explicit RecordingDesktop(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}

  bool Show(const ink::Notification& n) override {
    calls_->shown.push_back(n.body);
    return true;
  }
  // The handle is built from the key alone, so the same key gives the same handle again and a test
  // can match a handle taken back with the one handed over.
  std::string ScheduleLater(const ink::Notification&, double seconds,
                            const std::string& key) override {
    if (!calls_->hasScheduler) return "";
    calls_->scheduled.push_back({"unit-" + key, seconds});
    return "unit-" + key;
  }
  void Unschedule(const std::string& handle) override { calls_->unscheduled.push_back(handle); }

 private:
  std::shared_ptr<Calls> calls_;
};

class NotificationsTest : public GameTest {
 protected:
  static inline const ink::DateTime kStart{2026, 12, 23, 10, 0, 0};

  // The process id and the test name keep test processes that run side by side out of each other's
  // schedule. The folder is emptied first because a process id can come round again with old files
  // still there.
  void SetUp() override {
    GameTest::SetUp();
    folder = fs::temp_directory_path() /
             ("inkpaw-notifications-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    NotificationController::ResetStatics();
    // With an elapsed source fixed at zero the clock moves only when a test advances it, so due
    // times can be compared exactly instead of within a tolerance.
    engine->clock().SetElapsedSource([] { return 0.0; });
    engine->clock().StartAt(kStart);
  }
  void TearDown() override {
    GameTest::TearDown();
    NotificationController::ResetStatics();
    fs::remove_all(folder);
  }

  // A new run of the program over the same data folder: a fresh engine whose clock reads `now`.
  void Restart(ink::DateTime now, bool withDesktop) {
    Open(DataRoot());
    // Statics live as long as the test process, but a real restart begins without them, so they
    // are cleared by hand between the two runs.
    NotificationController::ResetStatics();
    engine->clock().SetElapsedSource([] { return 0.0; });
    engine->clock().StartAt(now);
    // The service comes last, once the clock reads `now`, so that whatever it finds in the folder
    // is measured against the new run's time.
    AddService(withDesktop);
  }

  // Without a desktop the service gets a null pointer, which is the headless run. The service
  // belongs to the engine, so `service` is set anew here for each run and a reference kept from
  // before a Restart must not be used.
  ink::LocalNotifications& AddService(bool withDesktop) {
    std::unique_ptr<ink::DesktopNotifier> desktop;
    if (withDesktop) desktop = std::make_unique<RecordingDesktop>(calls);
    service = &engine->AddSystem<ink::LocalNotifications>(*engine, folder, std::move(desktop));
    return *service;
  }

  // The reminder's two components in the order the scene has them.
  void MakeReminder(bool debug = false) {
    // The object stays staged while its components are added and `debug` is set, so the flag is in
    // place before the frame at the end lets them start.
    ink::GameObject& o = engine->CreateStaged("Notifications");
    o.AddComponent<NotificationController>().debug = debug;
    o.AddComponent<QW_PushNotifications>();
    o.SetParent(nullptr, false);
    Frame();
  }

  // The file holds one JSON object per line. If nothing was shown yet the file may be missing; the
  // stream then fails to open, the loop ends at once and the list is empty.
  std::vector<nlohmann::json> Shown() const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(folder / ink::LocalNotifications::kShownFile);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  // The size is asserted first because the lines after it index the first entry. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void ExpectOneReminderDue(ink::DateTime due) {
    auto pending = service->Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].notification.id, NotificationController::kNotificationId);
    EXPECT_EQ(*pending[0].notification.deliveryTime, due);
    EXPECT_TRUE(pending[0].reschedule);
  }

  fs::path folder;
  std::shared_ptr<RecordingDesktop::Calls> calls = std::make_shared<RecordingDesktop::Calls>();
  ink::LocalNotifications* service = nullptr;
};

TEST_F(NotificationsTest, StartThenPauseLeavesOneReminderDueTwentyHoursAfterThePause) {
  AddService(false);
  MakeReminder();
  // 1200 minutes are twenty hours: from 10:00 on the 23rd to 06:00 on the 24th.
  ExpectOneReminderDue(kStart.AddMinutes(1200));
  EXPECT_EQ(service->channels().at(0).id, "inkpaw_notification_channel");
  EXPECT_EQ(service->Pending()[0].notification.title, "Inkpaw");
  EXPECT_EQ(service->Pending()[0].notification.body, "Login now to get reward!");
  EXPECT_EQ(service->Pending()[0].notification.data, "null");
  engine->clock().Advance(90);
  engine->Pause(true);
  // The pause came 90 seconds in, so the due time moves to 06:01:30. The helper also wants exactly
  // one entry, so a pause that added a second reminder instead of replacing the first would fail
  // here.
  ExpectOneReminderDue(kStart.AddSeconds(90).AddMinutes(1200));
}

TEST_F(NotificationsTest, PauseAndResumeReplaceTheReminderAndItsDesktopCopy) {
  AddService(true);
  MakeReminder();
  for (int i = 0; i < 3; ++i) {
    engine->clock().Advance(60);
    engine->Pause(true);
    engine->clock().Advance(60);
    engine->Pause(false);
  }
  // Three rounds of 60 + 60 seconds make 360, and the last resume is the moment the twenty hours
  // are counted from.
  ExpectOneReminderDue(kStart.AddSeconds(360).AddMinutes(1200));
  // Each replacement took back the copy handed to the session's scheduler.
  ASSERT_EQ(calls->scheduled.size(), 7u);
  // One start, three pauses and three resumes hand over seven copies; each but the last has been
  // taken back, which leaves six.
  EXPECT_EQ(calls->unscheduled.size(), 6u);
  // The last handle taken back equals the first one handed over, which holds only if replacements
  // keep the same key.
  EXPECT_EQ(calls->unscheduled.back(), calls->scheduled.front().first);
  // The desktop is given a delay from now, 72000 seconds, not a point in time.
  EXPECT_DOUBLE_EQ(calls->scheduled.back().second, 1200 * 60);
  EXPECT_TRUE(calls->shown.empty());
}

TEST_F(NotificationsTest, RussianPhoneGetsTheRussianText) {
  // The language has to be set before MakeReminder, whose frame already puts the finished text
  // into the schedule.
  device->SetLanguage("ru");
  AddService(false);
  MakeReminder();
  EXPECT_EQ(service->Pending().at(0).notification.body, "Зайди сейчас, чтобы забрать награду!");
}

TEST_F(NotificationsTest, DebugTestNotificationArrivesTwelveSecondsAfterStartAndIsDismissed) {
  AddService(true);
  // The clock now follows the engine's own time, so Frame moves both the game and the clock.
  // StartAt is called again to tie kStart to the new source.
  engine->clock().SetElapsedSource([e = engine.get()] { return e->time().unscaledTime(); });
  engine->clock().StartAt(kStart);
  ink::LogCapture log;
  MakeReminder(true);
  ASSERT_EQ(service->Pending().size(), 2u);
  // At 30 frames a second this is 330 frames, eleven seconds, one short of the delivery; the 60
  // frames after the check carry the run to thirteen.
  Frame(11 * 30);
  EXPECT_TRUE(Shown().empty());
  Frame(2 * 30);
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["id"], NotificationController::kTestNotificationId);
  EXPECT_EQ(shown[0]["how"], "dismissed");
  EXPECT_EQ(shown[0]["body"], "Получи мегаплюху!");
  // The notification came due while the game was running, so it is written down as dismissed and
  // the desktop is never asked to show it.
  EXPECT_TRUE(calls->shown.empty());
  EXPECT_TRUE(log.Contains("Notification Recieve!"));
  EXPECT_TRUE(log.Contains("Id: 1000000"));
  // The reminder of the first frame is what is left.
  auto pending = service->Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].notification.id, NotificationController::kNotificationId);
  // Here the clock runs with the frames, so the reminder may be counted from slightly after
  // kStart. The tolerance of 0.01 minutes is 0.6 seconds.
  EXPECT_NEAR((*pending[0].notification.deliveryTime - kStart).TotalMinutes(), 1200, 0.01);
}

// A reminder kept in the data folder is shown at the next start once it came due; one the
// session's scheduler had was shown by it; the schedule itself survives the restart.
TEST_F(NotificationsTest, KeptReminderIsShownAtTheNextStartOnceDue) {
  // An empty `how` means that nothing may have been shown yet and the reminder must still be
  // pending.
  struct Case {
    const char* what;
    bool scheduler;
    double hoursLater;
    std::string how;
    size_t desktopShows;
  };
  // The reminder is due after 20 hours: 10 hours is too early, 21 is an hour late, and 24 * 8 =
  // 192 hours is eight days, by which time it is dropped as expired instead of shown.
  const Case cases[] = {
      {"not yet due", false, 10, "", 0},
      {"due, no scheduler", false, 21, "desktop", 1},
      {"due, the scheduler had it", true, 21, "scheduler", 0},
      {"long overdue", false, 24 * 8, "expired", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    *calls = {};
    // This must follow the reset above, which puts the flag back to true, and come before the
    // first run schedules anything.
    calls->hasScheduler = c.scheduler;
    Restart(kStart, true);
    MakeReminder();
    engine->Pause(true);
    Restart(kStart.AddHours(c.hoursLater), true);
    // Checked before any frame and without a new MakeReminder, so the entry can only have come
    // from the data folder.
    if (c.how.empty()) ExpectOneReminderDue(kStart.AddMinutes(1200));
    Frame();
    auto shown = Shown();
    if (c.how.empty()) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["how"], c.how);
    // A reminder the scheduler had counts no desktop show, as the player would otherwise see it
    // twice.
    EXPECT_EQ(calls->shown.size(), c.desktopShows);
    EXPECT_TRUE(service->Pending().empty());
  }
}

TEST_F(NotificationsTest, HeadlessRunRecordsWhatCameDue) {
  AddService(false);
  MakeReminder();
  Restart(kStart.AddHours(21), false);
  Frame();
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["how"], "recorded");
  // The record keeps the time the reminder was due, 06:00 on the 24th, not the later time at which
  // this run found it.
  EXPECT_EQ(shown[0]["due"], kStart.AddMinutes(1200).ToIsoString());
}

TEST_F(NotificationsTest, BrokenScheduleIsMovedAsideAndTheServiceStartsEmpty) {
  // Broken twice within the same second: the second copy set aside does not replace the first.
  const char* broken[] = {"{\"pending\": [{\"no\": 1}]", "[]"};
  // The first text lacks its closing brace and does not parse; the second is valid JSON but an
  // array where an object is expected. Both must end in an empty schedule and a logged message.
  for (const char* text : broken) {
    fs::create_directories(folder);
    std::ofstream(folder / ink::LocalNotifications::kScheduleFile) << text;
    ink::LogCapture log;
    Restart(kStart, false);
    EXPECT_TRUE(service->Pending().empty());
    EXPECT_TRUE(log.ContainsPart("notifications.json cannot be read"));
  }
  std::vector<std::string> aside;
  for (const auto& f : fs::directory_iterator(folder)) {
    const std::string name = f.path().filename().string();
    if (!name.starts_with("notifications.json.broken-")) continue;
    std::ifstream in(f.path());
    aside.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Directory order is unspecified, so the contents are sorted before comparing; '[' sorts before
  // '{', which puts the second text first.
  std::sort(aside.begin(), aside.end());
  EXPECT_EQ(aside, (std::vector<std::string>{"[]", "{\"pending\": [{\"no\": 1}]"}));
  MakeReminder();
  EXPECT_EQ(service->Pending().size(), 1u);
  EXPECT_TRUE(fs::exists(folder / ink::LocalNotifications::kScheduleFile));
  // After a save the schedule is there under its own name and no temporary file may be left beside
  // it.
  EXPECT_FALSE(fs::exists(folder / "notifications.json.tmp"));
}

TEST(SessionDesktopTest, HelpersRunFromAnArgumentVector) {
  const std::string printf = ink::SessionDesktop::FindProgram("printf");
  ASSERT_FALSE(printf.empty());
  const fs::path marker =
      fs::temp_directory_path() / ("inkpaw-no-shell-" + std::to_string(::getpid()));
  // A marker left from an earlier process with the same id would look as if a shell had run the
  // text.
  fs::remove(marker);
  // A text that a shell would run is only an argument.
  EXPECT_TRUE(ink::SessionDesktop::Run({printf, "%s", "$(touch " + marker.string() + ")"}));
  EXPECT_FALSE(fs::exists(marker));
  // A program that starts but exits with a nonzero status counts as a failure, and so does the
  // next one, which cannot be started at all.
  EXPECT_FALSE(ink::SessionDesktop::Run({ink::SessionDesktop::FindProgram("false")}));
  EXPECT_FALSE(ink::SessionDesktop::Run({"/nonexistent/notify-send"}));
  EXPECT_TRUE(ink::SessionDesktop::FindProgram("no-such-program-here").empty());
}

}  // namespace
}  // namespace inkpaw::test
