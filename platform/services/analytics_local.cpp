/*
 * Records events, non-fatal errors and crash reports as JSON records in an outbox, and posts them
 * in batches to a collector when one is set. The logging calls lock mutex_ and go through
 * RecordLocked; BeginFrame drives the rest: queued log lines, crash reports, and SendNext, whose
 * answer comes back to OnAnswer. Records are marked sent only after a good answer, so a failed
 * batch goes out again after a growing wait. Text for the log that arises while mutex_ is held is
 * queued and written by FlushLines once the lock is free.
 */
#include "platform/services/analytics_local.h"
#include "platform/data/engine_data.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <system_error>

#include "platform/data/settings.h"
#include "platform/services/crash_handler.h"
#include "platform/services/http_client.h"

namespace ink {
namespace {

constexpr std::chrono::seconds kSameErrorInterval{30};
constexpr int kLoggedErrorsPerRun = 200;
constexpr size_t kCrashFramesSent = 32;

// A number outside the range is moved to the nearest bound instead of being dropped: a batch size
// of 5000 with the range 1..1000 becomes 1000, with a warning.
double ReadNumber(const Settings& settings, const char* key, double def, double min, double max) {
  const auto* value = settings.Find(key);
  if (!value) return def;
  if (!value->is_number()) {
    Log::Warning(std::string("Analytics: setting ") + key + " is not a number; using " +
                 std::to_string(def));
    return def;
  }
  const double v = value->get<double>();
  if (v < min || v > max) {
    const double kept = std::clamp(v, min, max);
    Log::Warning(std::string("Analytics: setting ") + key + " is " + std::to_string(v) +
                 ", outside " + std::to_string(min) + ".." + std::to_string(max) + "; using " +
                 std::to_string(kept));
    return kept;
  }
  return v;
}

std::string RandomHex() {
  std::random_device random;
  // Two 32-bit values give 8 hex digits each, zero-padded, so the text is 16 characters plus the
  // terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", random(), random());
  return text;
}

std::string UtcText(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  // Whole seconds go through strftime, which has no milliseconds, and the remainder is appended:
  // 1500 ms after the epoch gives 1970-01-01T00:00:01.500Z.
  auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms % 1000));
  return text;
}

nlohmann::json ParameterJson(std::span<const AnalyticsParameter> parameters) {
  // Starts as an object so that no parameters gives an empty one, which RecordLocked leaves out of
  // the record. When a name occurs twice, the later value wins.
  nlohmann::json params = nlohmann::json::object();
  for (const AnalyticsParameter& p : parameters)
    std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
  return params;
}

// Keeps at most the first max lines, with a newline between them and none at the end: 40 frames
// with a max of 32 give 32 lines.
std::string Join(const std::vector<std::string>& lines, size_t max) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i < max; ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace

// Error lines of the engine log, as non-fatal error reports.
class LocalAnalytics::ErrorSink : public LogSink {
 public:
  explicit ErrorSink(LocalAnalytics& owner) : owner_(owner) { Log::AddSink(this); }
  ~ErrorSink() override { Log::RemoveSink(this); }
  void Write(const LogLine& line) override {
    // Only error lines pass, so the warnings and info lines this service writes itself do not come
    // back as events.
    if (line.level == LogLevel::Error) owner_.RecordLoggedError(line.text);
  }

 private:
  LocalAnalytics& owner_;
};

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
      return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  // Reached only by a value that is none of the enumerators, for instance one cast from a number.
  return "UnavailableOther";
}

std::string PlatformName() {
  return SDL_GetPlatform();
}

LocalAnalyticsConfig LocalAnalyticsConfig::FromSettings(const Settings& s) {
  LocalAnalyticsConfig c;
  if (const auto* collector = s.Find("analytics.collector")) {
    if (collector->is_string())
      c.collector = collector->get<std::string>();
    else
      Log::Warning("Analytics: setting analytics.collector is not a text; no collector is used");
  }
  // The lower bound of 1 matters: with 0, SendNext would take no records and post empty batches.
  // The cast cuts off fractions, so 20.9 becomes 20.
  c.batchSize = static_cast<int>(ReadNumber(s, "analytics.batchSize", c.batchSize, 1, 1000));
  c.timeout = ReadNumber(s, "analytics.timeout", c.timeout, 0.1, 120);
  c.retryMin = ReadNumber(s, "analytics.retryMin", c.retryMin, 0.01, 3600);
  // The lower bound is the retryMin read just above, so these two reads must stay in this order.
  c.retryMax = ReadNumber(s, "analytics.retryMax", c.retryMax, c.retryMin, 86400);
  c.maxEvents = static_cast<int>(ReadNumber(s, "analytics.maxEvents", c.maxEvents, 10, 1e6));
  c.keepCrashReports =
      static_cast<int>(ReadNumber(s, "analytics.keepCrashReports", c.keepCrashReports, 1, 1000));
  return c;
}

LocalAnalytics::LocalAnalytics(Engine& engine, std::filesystem::path folder)
    : LocalAnalytics(std::move(folder),
                     LocalAnalyticsConfig::FromSettings(ink::SettingsOf(engine))) {}

LocalAnalytics::LocalAnalytics(std::filesystem::path folder, LocalAnalyticsConfig config)
    : folder_(std::move(folder)),
      outboxFile_(folder_ / kOutboxName),
      config_(std::move(config)),
      runId_(RandomHex()) {
  {
    std::lock_guard lock(mutex_);
    OpenOutboxLocked();
  }
  // Without a collector there is no client, and BeginFrame then skips sending; events are still
  // recorded in the outbox.
  if (!config_.collector.empty()) http_ = std::make_unique<HttpClient>();
  FlushLines();
}

LocalAnalytics::~LocalAnalytics() {
  // The check threads use this object, so they are joined before anything is torn down.
  WaitForDependencyChecks();
  // A run that ends before the frame after crash reporting was asked still hands the reports on.
  bool reportNow = false;
  {
    std::lock_guard lock(mutex_);
    reportNow = crashReportingAsked_ && !crashReportingStarted_;
  }
  if (reportNow) {
    crashReportingStarted_ = true;
    ReportCrashes();
  }
  // The sink refers to this object, so it leaves the log before the members go. Lines flushed
  // below are then no longer recorded as events.
  errorSink_.reset();
  http_.reset();  // stops a request in flight: its events stay in the outbox
  FlushLines();
}

// The caller holds mutex_, so the outbox's notes are queued in lines_ for FlushLines. The folder's
// error code is not looked at here; RunCheck judges by whether the outbox is open.
void LocalAnalytics::OpenOutboxLocked() {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  std::vector<LogLine> notes;
  outbox_.Open(outboxFile_, &notes);
  for (LogLine& n : notes) lines_.push_back(std::move(n));
}

// Queues a line for FlushLines; the caller holds mutex_, which also guards lines_.
void LocalAnalytics::Tell(LogLevel level, std::string text) {
  lines_.push_back(LogLine{level, std::move(text), -1});
}

// Takes the queued lines under the lock but writes them after releasing it: an error line reaches
// ErrorSink, which calls RecordLoggedError, and that locks mutex_ itself. Must not be called with
// mutex_ held.
void LocalAnalytics::FlushLines() {
  std::vector<LogLine> lines;
  {
    std::lock_guard lock(mutex_);
    lines.swap(lines_);
  }
  for (const LogLine& line : lines) Log::Write(line.level, line.text);
}

// ---- the dependency check ---------------------------------------------------------------

void LocalAnalytics::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  std::lock_guard lock(checksMutex_);
  // The check and its done callback run on the new thread, not on the caller's. The thread stays
  // in checks_ until WaitForDependencyChecks joins it.
  checks_.emplace_back([this, done = std::move(done)] {
    DependencyStatus status = RunCheck();
    if (done) done(status);
  });
}

void LocalAnalytics::WaitForDependencyChecks() {
  std::vector<std::thread> running;
  {
    std::lock_guard lock(checksMutex_);
    // Taking the threads out first lets the joins run without checksMutex_, so a new check can be
    // started meanwhile.
    running.swap(checks_);
  }
  for (std::thread& t : running) t.join();
}

DependencyStatus LocalAnalytics::RunCheck() {
  std::lock_guard lock(mutex_);
  if (!outbox_.isOpen()) OpenOutboxLocked();  // the fix: make the folder, open the outbox again
  if (!outbox_.isOpen()) return DependencyStatus::UnavailablePermission;
  if (!config_.collector.empty() && !HttpClient::IsHttpAddress(config_.collector)) {
    Tell(LogLevel::Error,
         "Analytics: setting analytics.collector is not an http or https address; events stay in "
         "the outbox");
    return DependencyStatus::UnavailableInvalid;
  }
  return DependencyStatus::Available;
}

// ---- settings of the service --------------------------------------------------------------

void LocalAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  // Only SendNext looks at this flag: events logged while it is off are still recorded, within
  // maxEvents, and become due for sending once it is on.
  collection_ = enabled;
}

void LocalAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  userProperties_[std::string(name)] = std::string(value);
}

void LocalAnalytics::SetSessionTimeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(mutex_);
  // A negative timeout counts as zero, with which any measurable gap between two events starts a
  // new session.
  sessionTimeout_ = std::max(timeout, std::chrono::milliseconds(0));
}

// ---- events ---------------------------------------------------------------------------------

void LocalAnalytics::LogEvent(std::string_view name) {
  std::lock_guard lock(mutex_);
  RecordLocked("event", name, nlohmann::json::object());
}

void LocalAnalytics::LogEvent(std::string_view name,
                              std::span<const AnalyticsParameter> parameters) {
  std::lock_guard lock(mutex_);
  RecordLocked("event", name, ParameterJson(parameters));
}

void LocalAnalytics::RecordNonFatal(std::string_view message) {
  std::lock_guard lock(mutex_);
  RecordLocked("error", analytics_names::kErrorEvent, {{"message", std::string(message)}});
}

void LocalAnalytics::RecordLoggedError(const std::string& text) {
  std::lock_guard lock(mutex_);
  auto now = SteadyClock::now();
  auto last = lastLoggedError_.find(text);
  // A repeat that is skipped does not renew the stored time, so an error logged every second is
  // recorded about once in 30 seconds, not silenced for good.
  if (last != lastLoggedError_.end() && now - last->second < kSameErrorInterval) return;
  // The cap also bounds lastLoggedError_, since a text is stored only when it is counted.
  if (loggedErrors_ >= kLoggedErrorsPerRun) return;
  ++loggedErrors_;
  lastLoggedError_[text] = now;
  RecordLocked("error", analytics_names::kErrorEvent, {{"message", text}, {"source", "log"}});
}

// Builds and stores one record; the caller holds mutex_. An empty id becomes the run id plus the
// sequence number, while crash reports pass their own id so that they can be recognised in a later
// run.
void LocalAnalytics::RecordLocked(std::string_view type, std::string_view name,
                                  nlohmann::json params, std::string id) {
  auto now = SteadyClock::now();
  // The gap is measured from the previous record, not from the session's start. With a 30-minute
  // timeout, events at minutes 0, 20 and 40 share a session, and one at minute 75 opens the next.
  if (session_.empty() || now - lastEvent_ > sessionTimeout_) session_ = RandomHex();
  lastEvent_ = now;
  ++seq_;
  if (id.empty()) id = runId_ + "-" + std::to_string(seq_);
  nlohmann::json record = {{"id", id},
                           {"seq", seq_},
                           {"type", std::string(type)},
                           {"name", std::string(name)},
                           {"time", UtcText(std::chrono::system_clock::now())},
                           {"session", session_}};
  if (!params.empty()) record["params"] = std::move(params);
  // The failure is told once. The line is an error, so ErrorSink may record it as an event, and
  // without the flag that failed write would queue yet another line.
  if (!outbox_.Append(id, record.dump()) && !outboxFailed_) {
    outboxFailed_ = true;
    Tell(LogLevel::Error, "Analytics: cannot write the outbox " + outboxFile_.string() +
                              "; events are kept in memory until the program ends");
  }
  if (size_t dropped = outbox_.Trim(static_cast<size_t>(config_.maxEvents)))
    Tell(LogLevel::Warning, "Analytics: the outbox holds more than " +
                                std::to_string(config_.maxEvents) + " events; the oldest " +
                                std::to_string(dropped) + " were dropped");
}

// ---- crash reports --------------------------------------------------------------------------

void LocalAnalytics::StartCrashReporting() {
  std::lock_guard lock(mutex_);
  // Only notes the request; BeginFrame, or the destructor if no frame follows, does the work.
  crashReportingAsked_ = true;
}

void LocalAnalytics::ReportCrashes() {
  for (const std::filesystem::path& file : CrashReports::Pending(folder_)) {
    std::string error;
    auto report = CrashReports::Read(file, &error);
    if (!report) {
      Log::Warning("Analytics: " + error + "; it is set aside as reported");
      // Setting an unreadable file aside keeps it from being read again on later runs.
      CrashReports::MarkReported(file, nullptr);
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      // A report whose event is already kept (a kill came before the rename) is not sent again.
      if (!outbox_.Contains(report->id)) {
        nlohmann::json params = {
            {"signal", report->signal},
            {"build", report->build},
            {"crashTime", UtcText(std::chrono::system_clock::from_time_t(report->time))},
            {"backtrace", Join(report->frames, kCrashFramesSent)},
            {"log", Join(report->log, report->log.size())},
            {"complete", report->complete ? 1 : 0}};
        if (!report->exception.empty()) params["exception"] = report->exception;
        RecordLocked("crash", analytics_names::kCrashEvent, std::move(params), report->id);
      }
    }
    // Marked only after the event is in the outbox: the other order could lose the report if the
    // program ended between the two steps.
    if (!CrashReports::MarkReported(file, &error)) Log::Warning("Analytics: " + error);
    Log::Info("Analytics: crash report " + file.filename().string() + " handed on");
  }
  CrashReports::Prune(folder_, static_cast<size_t>(config_.keepCrashReports));
}

// ---- sending --------------------------------------------------------------------------------

void LocalAnalytics::BeginFrame() {
  FlushLines();
  bool startCrashReporting = false;
  {
    std::lock_guard lock(mutex_);
    startCrashReporting = crashReportingAsked_ && !crashReportingStarted_;
  }
  if (startCrashReporting) {
    crashReportingStarted_ = true;
    ReportCrashes();
    // Installed after ReportCrashes, so error lines logged before this point do not become events.
    errorSink_ = std::make_unique<ErrorSink>(*this);
  }
  if (http_) {
    http_->Poll();
    SendNext();
  }
  // Lines queued during this frame's work reach the log without waiting for the next frame.
  FlushLines();
}

void LocalAnalytics::SendNext() {
  // One batch is under way at a time, and after a failure nothing is sent until nextAttempt_.
  // These fields are used without mutex_, so SendNext and OnAnswer belong on the thread that runs
  // BeginFrame.
  if (inFlight_ || SteadyClock::now() < nextAttempt_) return;
  std::vector<std::string> ids;
  std::string events;
  std::map<std::string, std::string> properties;
  {
    // The batch and the properties are copied under the lock, so other threads can go on logging
    // while the request is built and sent.
    std::lock_guard lock(mutex_);
    if (!collection_ || outbox_.size() == 0) return;
    for (const AnalyticsOutbox::Record& r : outbox_.pending()) {
      if (ids.size() >= static_cast<size_t>(config_.batchSize)) break;
      if (!ids.empty()) events += ',';
      // Records are already JSON text and are joined with commas as they are, not parsed again.
      events += r.json;
      ids.push_back(r.id);
    }
    properties = userProperties_;
  }
  nlohmann::json head = {
      {"app", "inkpaw"}, {"build", CrashHandler::BuildId()}, {"userProperties", properties}};
  std::string body = head.dump();
  body.pop_back();  // the closing brace: the events follow as the outbox keeps them
  body += ",\"events\":[" + events + "]}";
  HttpRequest request;
  request.method = "POST";
  request.url = config_.collector;
  request.headers = {"Content-Type: application/json"};
  request.body = std::move(body);
  request.timeout = config_.timeout;
  // Connecting gets at most 5 seconds and never more than the whole request: a timeout of 3 gives
  // 3, one of 20 gives 5.
  request.connectTimeout = std::min(config_.timeout, 5.0);
  // Set before Send, so that an answer given during the call would not have its reset of the flag
  // overwritten.
  inFlight_ = true;
  http_->Send(std::move(request),
              [this, ids = std::move(ids)](const HttpResponse& r) { OnAnswer(ids, r); });
}

void LocalAnalytics::OnAnswer(const std::vector<std::string>& ids, const HttpResponse& response) {
  inFlight_ = false;
  if (response.ok()) {
    {
      // The lock ends with this block because SendNext below takes mutex_ again.
      std::lock_guard lock(mutex_);
      outbox_.MarkSent(ids);
    }
    if (failing_) Log::Info("Analytics: the collector accepts events again");
    failing_ = false;
    backoff_ = 0;
    nextAttempt_ = {};
    // Goes straight on with the next batch, so a backlog drains without waiting for a frame
    // between batches.
    SendNext();
    return;
  }
  // The wait starts at retryMin and doubles up to retryMax: with 2 and 10 it runs 2, 4, 8, 10, 10
  // seconds. A success sets it back to 0.
  backoff_ = backoff_ == 0 ? config_.retryMin : std::min(config_.retryMax, backoff_ * 2);
  nextAttempt_ = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                          std::chrono::duration<double>(backoff_));
  // Only the first failure in a row is logged; failing_ stays set until a batch is accepted.
  if (!failing_) {
    std::string why = response.status ? "HTTP " + std::to_string(response.status)
                                      : "no answer: " + response.error;
    Log::Warning("Analytics: the collector did not take a batch of " + std::to_string(ids.size()) +
                 " events (" + why + "); the events wait in the outbox and are sent again later");
  }
  failing_ = true;
}

// ---- read back ------------------------------------------------------------------------------

size_t LocalAnalytics::pendingCount() const {
  std::lock_guard lock(mutex_);
  return outbox_.size();
}

std::vector<nlohmann::json> LocalAnalytics::PendingRecords() const {
  std::lock_guard lock(mutex_);
  std::vector<nlohmann::json> records;
  // Parses each stored text into a new value, so the caller can keep or change the result without
  // touching the outbox.
  for (const auto& r : outbox_.pending()) records.push_back(nlohmann::json::parse(r.json));
  return records;
}

bool LocalAnalytics::collectionEnabled() const {
  std::lock_guard lock(mutex_);
  return collection_;
}

bool LocalAnalytics::sending() const {
  return inFlight_;
}

double LocalAnalytics::backoffSeconds() const {
  return backoff_;
}

std::map<std::string, std::string> LocalAnalytics::userProperties() const {
  std::lock_guard lock(mutex_);
  return userProperties_;
}

}  // namespace ink
