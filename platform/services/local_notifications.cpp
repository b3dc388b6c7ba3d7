/*
 * Runs reminders through helper programs and keeps the list of pending ones in memory, mirrored to
 * a JSON file. The constructor loads that list, and Schedule adds to it, passing a copy to the
 * session's timer where possible and storing the returned handle with the entry. The first
 * BeginFrame settles what fell due earlier; each later one delivers at most one due entry. Both
 * take an entry out and save before raising events, so handlers meet a list that no longer holds
 * it.
 */
#include "platform/services/local_notifications.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/data/file_replace.h"

extern char** environ;

namespace ink {

namespace fs = std::filesystem;

// ---- the desktop ---------------------------------------------------------------------------

SessionDesktop::SessionDesktop(std::string notifySend, std::string systemdRun,
                               std::string systemctl)
    : notifySend_(std::move(notifySend)),
      systemdRun_(std::move(systemdRun)),
      systemctl_(std::move(systemctl)) {}

// Returns the first executable match in PATH order. An unset PATH falls back to the two usual
// folders, and empty PATH items, which a shell would read as the working folder, are skipped.
std::string SessionDesktop::FindProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    fs::path candidate = fs::path(dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

std::unique_ptr<DesktopNotifier> SessionDesktop::Detect() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  // Either sign of a session bus is enough: the address variable, or a socket named "bus" in the
  // runtime folder. The error_code overload makes a failed lookup count as no socket instead of
  // throwing.
  const bool hasBus =
      (bus && *bus) || (runtime && *runtime && fs::is_socket(fs::path(runtime) / "bus", ec));
  if (!hasBus) return nullptr;
  std::string notifySend = FindProgram("notify-send");
  if (notifySend.empty()) return nullptr;
  // The constructor is private, so std::make_unique cannot reach it. Either systemd path may be
  // empty here: showing still works, while ScheduleLater or Unschedule does nothing.
  return std::unique_ptr<DesktopNotifier>(
      new SessionDesktop(notifySend, FindProgram("systemd-run"), FindProgram("systemctl")));
}

bool SessionDesktop::Run(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // The pointers borrow argv's strings, which outlive the spawn call; the list must end in a null
  // pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn does not search PATH, which is why argv[0] has to be a full path.
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  // Polls every 5 ms because waitpid has no timeout of its own. The caller is blocked meanwhile,
  // up to the 10 s limit.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The "--" ends option parsing, so a title such as "-5 lives" is taken as text and not as an
// option.
std::vector<std::string> SessionDesktop::ShowCommand(const Notification& n) const {
  return {notifySend_, "--app-name=Inkpaw", "--", n.title, n.body};
}

bool SessionDesktop::Show(const Notification& notification) {
  return Run(ShowCommand(notification));
}

std::string SessionDesktop::ScheduleLater(const Notification& notification, double seconds,
                                          const std::string& key) {
  if (systemdRun_.empty()) return "";
  const std::string unit = "inkpaw-reminder-" + key;
  std::vector<std::string> argv = {
      systemdRun_,
      "--user",
      "--quiet",
      "--collect",
      "--unit=" + unit,
      "--on-active=" + std::to_string(std::max(1L, std::lround(seconds))) + "s",
      "--timer-property=AccuracySec=1s"};
  // The show command follows the timer options, so systemd-run takes it as the command to start
  // when the timer fires.
  for (std::string& part : ShowCommand(notification)) argv.push_back(std::move(part));
  return Run(argv) ? unit : "";
}

// The handle is the bare unit name; stopping its ".timer" unit keeps the command from being
// started. The result is ignored, so a timer that is already gone raises no error here.
void SessionDesktop::Unschedule(const std::string& handle) {
  if (systemctl_.empty() || handle.empty()) return;
  Run({systemctl_, "--user", "--quiet", "stop", handle + ".timer"});
}

// ---- the service ---------------------------------------------------------------------------

namespace {

nlohmann::json ToJson(const Notification& n) {
  nlohmann::json j = {{"channel", n.channel},     {"title", n.title},         {"body", n.body},
                      {"smallIcon", n.smallIcon}, {"largeIcon", n.largeIcon}, {"data", n.data},
                      {"badge", n.badgeNumber}};
  // An absent id or due time is left out rather than written as null; FromJson tests for the key
  // to restore the empty optional.
  if (n.id) j["id"] = *n.id;
  if (n.deliveryTime) j["due"] = n.deliveryTime->ToStoredString();
  return j;
}

// A notification from its record; nullopt when the record is not one.
std::optional<Notification> FromJson(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  Notification n;
  // A missing key takes its default, but a key with the wrong type throws, which rejects the whole
  // record. A due time that does not parse rejects it too.
  try {
    if (j.contains("id")) n.id = j.at("id").get<int>();
    n.channel = j.value("channel", "");
    n.title = j.value("title", "");
    n.body = j.value("body", "");
    n.smallIcon = j.value("smallIcon", "");
    n.largeIcon = j.value("largeIcon", "");
    n.data = j.value("data", "");
    n.badgeNumber = j.value("badge", 0);
    if (j.contains("due")) {
      n.deliveryTime = DateTime::FromStoredString(j.at("due").get<std::string>());
      if (!n.deliveryTime) return std::nullopt;
    }
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  return n;
}

// Makes a time usable in a file name: "2024-05-01T10:20:30.5" is cut to 19 characters and becomes
// "2024-05-01T10-20-30".
std::string Stamp(const DateTime& t) {
  std::string s = t.ToIsoString().substr(0, 19);
  std::replace(s.begin(), s.end(), ':', '-');
  return s;
}

}  // namespace

LocalNotifications::LocalNotifications(Engine& engine, fs::path dataFolder,
                                       std::unique_ptr<DesktopNotifier> desktop)
    : engine_(engine), folder_(std::move(dataFolder)), desktop_(std::move(desktop)) {
  Load();
}

// Fills entries_ from the file; no file simply means an empty schedule. One unreadable
// notification rejects the whole file, so entries already read are dropped and the file is moved
// aside, which keeps the next Save from overwriting it.
void LocalNotifications::Load() {
  const fs::path file = folder_ / kScheduleFile;
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  std::ifstream in(file);
  // With exceptions turned off, a syntax error yields a discarded value, which is tested below.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  std::string why;
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("pending") ||
      !doc["pending"].is_array())
    why = "it is not a JSON object with a \"pending\" list";
  for (size_t i = 0; why.empty() && i < doc["pending"].size(); ++i) {
    const nlohmann::json& e = doc["pending"][i];
    std::optional<Notification> n = FromJson(e.value("notification", nlohmann::json()));
    if (!n) {
      why = "entry " + std::to_string(i) + " is not a notification";
      break;
    }
    Entry entry{{*n, e.value("reschedule", false)}, e.value("handle", "")};
    entries_.push_back(std::move(entry));
  }
  if (why.empty()) return;
  entries_.clear();
  in.close();
  const MovedAside moved = MoveAside(file, ".broken-" + Stamp(engine_.clock().Now()));
  if (!moved.error.empty()) {
    Log::Error("Notifications: the schedule " + file.string() + " cannot be read (" + why +
               ") nor moved aside (" + moved.error + "); it starts empty");
    return;
  }
  Log::Error("Notifications: the schedule " + file.string() + " cannot be read (" + why +
             "); it was moved to " + moved.to.filename().string() + " and starts empty");
}

// Rewrites the complete list each time. A failed write is only logged: the entries stay in memory,
// and the next Save tries again.
void LocalNotifications::Save() const {
  nlohmann::json pending = nlohmann::json::array();
  for (const Entry& e : entries_)
    pending.push_back({{"notification", ToJson(e.pending.notification)},
                       {"reschedule", e.pending.reschedule},
                       {"handle", e.handle}});
  std::error_code ec;
  fs::create_directories(folder_, ec);
  const fs::path file = folder_ / kScheduleFile;
  std::string error;
  if (!ReplaceFile(file, nlohmann::json{{"pending", pending}}.dump(1) + '\n', &error))
    Log::Error("Notifications: cannot write the schedule " + file.string() + " (" + error + ")");
}

// Appends one JSON line per outcome and mirrors it to the engine's trace. A notification without
// an id is logged as 0.
void LocalNotifications::RecordShown(const Notification& n, const std::string& how) const {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  std::ofstream out(folder_ / kShownFile, std::ios::app);
  nlohmann::json line = {{"id", n.id ? *n.id : 0},
                         {"title", n.title},
                         {"body", n.body},
                         {"at", engine_.clock().Now().ToIsoString()},
                         {"how", how}};
  if (n.deliveryTime) line["due"] = n.deliveryTime->ToIsoString();
  out << line.dump() << '\n';
  engine_.trace().Write("notification", {{"id", int64_t{n.id ? *n.id : 0}}, {"how", how}});
}

std::string LocalNotifications::Key(int id) const {
  // One installation's reminders apart from another's (another data folder).
  const size_t folder = std::hash<std::string>{}(fs::absolute(folder_).string());
  std::ostringstream key;
  key << std::hex << (folder & 0xffffffffu) << std::dec << '-' << id;
  return key.str();
}

void LocalNotifications::Initialize(std::vector<NotificationChannel> channels) {
  channels_ = std::move(channels);
  initialized_ = true;
}

std::optional<Notification> LocalNotifications::CreateNotification() {
  if (!initialized_ || channels_.empty()) return std::nullopt;
  Notification n;
  n.channel = channels_.front().id;
  return n;
}

// The returned pointer leads into entries_, so a later Schedule, Cancel or delivery can invalidate
// it. Use it at once, for example to set the flag and call Update.
PendingNotification* LocalNotifications::Schedule(const Notification& notification) {
  const DateTime now = engine_.clock().Now();
  const DateTime due = notification.deliveryTime.value_or(now);
  Entry entry{{notification, false}, ""};
  // A missing time becomes now. CatchUp and BeginFrame dereference this field without testing it.
  entry.pending.notification.deliveryTime = due;
  const double seconds = (due - now).TotalSeconds();
  // The timer needs an id for its key and at least a second of lead: one due in 0.4 s is left to
  // BeginFrame. An empty handle marks an entry that only this process will deliver.
  if (desktop_ && seconds >= 1 && notification.id)
    entry.handle = desktop_->ScheduleLater(notification, seconds, Key(*notification.id));
  entries_.push_back(std::move(entry));
  Save();
  return &entries_.back().pending;
}

// Finds the entry by address, not by id, so a copy taken from Pending matches nothing. When the
// caller edited the entry in place, the assignment changes nothing and Save is what matters.
void LocalNotifications::Update(const PendingNotification& changed) {
  for (Entry& e : entries_)
    if (&e.pending == &changed) e.pending.reschedule = changed.reschedule;
  Save();
}

std::vector<PendingNotification> LocalNotifications::Pending() const {
  std::vector<PendingNotification> list;
  for (const Entry& e : entries_) list.push_back(e.pending);
  return list;
}

void LocalNotifications::Cancel(int id) {
  const size_t before = entries_.size();
  // Removes every entry with this id, stopping its timer as well; entries without an id never
  // match.
  std::erase_if(entries_, [&](const Entry& e) {
    if (e.pending.notification.id != id) return false;
    if (desktop_ && !e.handle.empty()) desktop_->Unschedule(e.handle);
    return true;
  });
  if (entries_.size() != before) Save();
}

// Only notes the id. BeginFrame reads the list right after the received handlers return and
// empties it before and after, so a call at another time has no effect on later deliveries.
void LocalNotifications::Dismiss(int id) {
  dismissed_.push_back(id);
}

void LocalNotifications::Deliver(const Notification& n, const std::string& how) {
  // A desktop that is absent or fails to show the notification turns "desktop" into "recorded" in
  // the log.
  if (how == "desktop" && !(desktop_ && desktop_->Show(n))) {
    RecordShown(n, "recorded");
  } else {
    RecordShown(n, how);
  }
}

void LocalNotifications::CatchUp() {
  caughtUp_ = true;
  const DateTime now = engine_.clock().Now();
  std::vector<Entry> due;
  // Due entries are moved to a local list, so handlers below may schedule or cancel without
  // disturbing the loop.
  std::erase_if(entries_, [&](Entry& e) {
    if (*e.pending.notification.deliveryTime > now) return false;
    due.push_back(std::move(e));
    return true;
  });
  if (due.empty()) return;
  Save();
  for (const Entry& e : due) {
    const Notification& n = e.pending.notification;
    // The handle is tested before the age: an entry the timer had counts as shown even after 8
    // days. Without a handle, exactly 7 days late is still delivered and 7.5 days expires.
    if (!e.handle.empty()) {
      RecordShown(n, "scheduler");
    } else if ((now - *n.deliveryTime).TotalDays() > kExpireDays) {
      RecordShown(n, "expired");
      OnLocalNotificationExpired.Invoke(n.id.value_or(0));
      continue;
    } else {
      Deliver(n, desktop_ ? "desktop" : "recorded");
    }
    OnLocalNotificationDelivered.Invoke(n);
  }
}

void LocalNotifications::BeginFrame() {
  if (!caughtUp_) {
    CatchUp();
    return;
  }
  const DateTime now = engine_.clock().Now();
  // Takes the first due entry in list order, not the earliest due; three due together are
  // delivered over three frames.
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return *e.pending.notification.deliveryTime <= now;
  });
  if (it == entries_.end()) return;
  Entry entry = std::move(*it);
  entries_.erase(it);
  // Stops the timer before anything is shown, so the player does not get the same reminder twice.
  if (desktop_ && !entry.handle.empty()) desktop_->Unschedule(entry.handle);
  Save();
  const Notification& n = entry.pending.notification;
  dismissed_.clear();
  // Handlers run here and may call Dismiss with this id. The delivered event below is raised even
  // if they do.
  OnNotificationReceived.Invoke(n);
  const bool dismissed =
      n.id && std::find(dismissed_.begin(), dismissed_.end(), *n.id) != dismissed_.end();
  dismissed_.clear();
  if (dismissed) {
    RecordShown(n, "dismissed");
  } else {
    Deliver(n, desktop_ ? "desktop" : "recorded");
  }
  OnLocalNotificationDelivered.Invoke(n);
}

}  // namespace ink
