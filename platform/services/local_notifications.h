#pragma once
// LocalNotifications: the embedded notification service. Its schedule is kept in the data folder
// (notifications.json); every notification it shows, or records instead of showing, gets a line
// in notifications-shown.jsonl there ({"id","title","body","due","at","how"}, "how" one of
// "desktop", "recorded", "scheduler", "dismissed", "expired").
//
// With a desktop (a DesktopNotifier), a notification due now is shown through the desktop's
// notification service, and a future one is handed to the session's scheduler where there is
// one; without one (headless runs, no session bus) notifications are only recorded. While the
// game runs, a notification that comes due is raised as received and shown unless a handler
// dismissed it; a copy handed to the scheduler is taken back first. At the next start a kept
// notification that came due is shown then (one more than a week overdue expires instead); one
// the scheduler had was shown by it.
//
//   engine.AddSystem<LocalNotifications>(engine, dataFolder, SessionDesktop::Detect());
//
// Reading the schedule: a file that is not a schedule is renamed to
// "notifications.json.broken-<date>" with an error line, and the service starts empty.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/services/notification_service.h"

namespace ink {

// What the desktop offers: showing a notification now, and a scheduler that shows one later.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  virtual bool Show(const Notification& notification) = 0;
  // Hands `notification` to the session's scheduler, due in `seconds`, under `key` (letters,
  // digits and dashes); the handle to take it back by, or empty when there is no scheduler or
  // it refused.
  virtual std::string ScheduleLater(const Notification& notification, double seconds,
                                    const std::string& key) = 0;
  virtual void Unschedule(const std::string& handle) = 0;
};

// The freedesktop desktop through its helper programs, each started with an argument vector
// (never a shell): notify-send shows, systemd-run hands a transient user timer to the session's
// service manager, systemctl stops it.
class SessionDesktop : public DesktopNotifier {
 public:
  // A desktop when the session has a message bus and notify-send is installed; else none.
  static std::unique_ptr<DesktopNotifier> Detect();

  bool Show(const Notification& notification) override;
  std::string ScheduleLater(const Notification& notification, double seconds,
                            const std::string& key) override;
  void Unschedule(const std::string& handle) override;

  // Runs `argv` (argv[0] a full path) and waits at most 10 s for it; true when it exits with 0.
  static bool Run(const std::vector<std::string>& argv);
  // The full path of `program` on PATH, or empty.
  static std::string FindProgram(const std::string& program);

 private:
  SessionDesktop(std::string notifySend, std::string systemdRun, std::string systemctl);
  std::vector<std::string> ShowCommand(const Notification& notification) const;

  std::string notifySend_, systemdRun_, systemctl_;
};

class LocalNotifications : public EngineSystem, public NotificationService {
 public:
  static constexpr const char* kScheduleFile = "notifications.json";
  static constexpr const char* kShownFile = "notifications-shown.jsonl";
  static constexpr double kExpireDays = 7;

  // `desktop` null: notifications are recorded, never shown.
  LocalNotifications(Engine& engine, std::filesystem::path dataFolder,
                     std::unique_ptr<DesktopNotifier> desktop);

  void Initialize(std::vector<NotificationChannel> channels) override;
  std::optional<Notification> CreateNotification() override;
  PendingNotification* Schedule(const Notification& notification) override;
  void Update(const PendingNotification& entry) override;
  std::vector<PendingNotification> Pending() const override;
  void Cancel(int id) override;
  void Dismiss(int id) override;

  void BeginFrame() override;

  const std::vector<NotificationChannel>& channels() const { return channels_; }

 private:
  struct Entry {
    PendingNotification pending;
    std::string handle;  // the scheduler's, when it has a copy
  };

  void Load();
  void Save() const;
  // Shows or records a notification that came due.
  void Deliver(const Notification& notification, const std::string& how);
  void RecordShown(const Notification& notification, const std::string& how) const;
  void CatchUp();  // the first frame: what came due while the game was closed
  std::string Key(int id) const;

  Engine& engine_;
  std::filesystem::path folder_;
  std::unique_ptr<DesktopNotifier> desktop_;
  std::vector<NotificationChannel> channels_;
  std::vector<Entry> entries_;
  std::vector<int> dismissed_;  // while a received notification's handlers run
  bool initialized_ = false;
  bool caughtUp_ = false;
};

}  // namespace ink
