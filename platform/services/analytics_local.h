#pragma once
// LocalAnalytics: the embedded analytics and crash-reporting service. Every event goes into a
// durable outbox in the data folder (analytics_outbox.h) before LogEvent returns; when a
// collector address is set, the outbox is sent to it in batches over HTTP and an event leaves
// the outbox only once the collector has answered 2xx for its batch.
//
// Adding it (engine.GetSystem<AnalyticsService>() finds it):
//   engine.AddSystem<LocalAnalytics>(engine, dataFolder);
//
// The collector protocol: POST of one batch, Content-Type application/json,
//   {"app":"inkpaw","build":"<build id>","userProperties":{...},"events":[<record>, ...]}
// each record as the outbox keeps it:
//   {"id":"<run>-<seq>","seq":7,"type":"event","name":"AD_Skip","time":"2026-12-23T10:00:01.250Z",
//    "session":"<id>","params":{"level":3}}
// with "type" "event", "error" (a non-fatal error) or "crash" (a crash report of an earlier run).
// An event id is never reused, and a batch cut off by a kill is sent again with the same ids,
// so the collector keeps each id once. Any other answer, or none, keeps the batch; it is tried
// again after a back-off that doubles from analytics.retryMin to analytics.retryMax seconds.
//
// Collection: events are kept while collection is off; they are sent only while it is on (the
// Analytics component switches it on once the dependency check passed). Sessions: an event after
// more than the session time-out without one starts a new session id.
//
// Crash reporting (StartCrashReporting, the default app instance): at the next frame every
// pending crash report in the data folder (crash_handler.h) becomes one "crash" event, whose id
// is the report's, and is renamed as reported (the newest analytics.keepCrashReports reported
// ones are kept). From then on error lines of the engine log become "error" events (one text at
// most once in 30 seconds, at most 200 a run).
//
// Threads: every operation may be called from any thread (one mutex guards the state). Log lines
// are written on the main thread, in BeginFrame, as are HTTP answers (HttpClient). The
// dependency check runs on a thread of its own.
//
// Settings (assets/settings.json, all optional):
//   analytics.collector ""        the collector's http(s) address; empty: events stay here
//   analytics.batchSize 50        events in one request
//   analytics.timeout 10          seconds for one request
//   analytics.retryMin 2          first back-off in seconds
//   analytics.retryMax 300        longest back-off in seconds
//   analytics.maxEvents 10000     pending events kept; the oldest beyond are dropped (a warning)
//   analytics.keepCrashReports 10 reported crash reports kept in the data folder
// The collector address is never written to the log or the trace.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/analytics_outbox.h"
#include "platform/services/analytics_service.h"

namespace ink {

class HttpClient;
struct HttpResponse;
class Settings;

struct LocalAnalyticsConfig {
  std::string collector;
  int batchSize = 50;
  double timeout = 10;
  double retryMin = 2;
  double retryMax = 300;
  int maxEvents = 10000;
  int keepCrashReports = 10;

  // The "analytics.*" settings; a value of the wrong type or out of range is reported with a
  // warning naming the key, and the default (or the nearest allowed value) is used.
  static LocalAnalyticsConfig FromSettings(const Settings& settings);
};

class LocalAnalytics : public EngineSystem, public AnalyticsService {
 public:
  static constexpr std::string_view kOutboxName = "analytics-outbox.jsonl";
  static constexpr std::chrono::milliseconds kDefaultSessionTimeout{30 * 60 * 1000};

  // Reads its settings from the engine's; the outbox goes into `folder`.
  LocalAnalytics(Engine& engine, std::filesystem::path folder);
  LocalAnalytics(std::filesystem::path folder, LocalAnalyticsConfig config);
  ~LocalAnalytics() override;

  // ---- AnalyticsService
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void WaitForDependencyChecks() override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  void SetSessionTimeout(std::chrono::milliseconds timeout) override;
  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) override;
  void StartCrashReporting() override;
  void RecordNonFatal(std::string_view message) override;

  // Writes the lines waiting to be told, delivers HTTP answers and sends the next batch.
  void BeginFrame() override;

  // ---- what tests and tools read back
  const std::filesystem::path& outboxFile() const { return outboxFile_; }
  size_t pendingCount() const;
  // The records waiting in the outbox, oldest first.
  std::vector<nlohmann::json> PendingRecords() const;
  bool collectionEnabled() const;
  bool sending() const;  // a batch is on its way
  // Seconds until the next attempt after a failure (0 while none failed).
  double backoffSeconds() const;
  std::map<std::string, std::string> userProperties() const;

 private:
  class ErrorSink;

  // Keeps one record; `id` empty makes a new one. Called with mutex_ held.
  void RecordLocked(std::string_view type, std::string_view name, nlohmann::json params,
                    std::string id = {});
  void RecordLoggedError(const std::string& text);
  DependencyStatus RunCheck();
  void OpenOutboxLocked();
  // Main thread only.
  void ReportCrashes();
  void SendNext();
  void OnAnswer(const std::vector<std::string>& ids, const HttpResponse& response);
  void Tell(LogLevel level, std::string text);  // queued for the main thread
  void FlushLines();

  using SteadyClock = std::chrono::steady_clock;

  const std::filesystem::path folder_;
  const std::filesystem::path outboxFile_;
  const LocalAnalyticsConfig config_;
  const std::string runId_;

  mutable std::mutex mutex_;
  AnalyticsOutbox outbox_;
  bool outboxFailed_ = false;  // told once
  uint64_t seq_ = 0;
  std::map<std::string, std::string> userProperties_;
  bool collection_ = false;
  std::chrono::milliseconds sessionTimeout_ = kDefaultSessionTimeout;
  std::string session_;
  SteadyClock::time_point lastEvent_;
  bool crashReportingAsked_ = false;
  std::vector<LogLine> lines_;
  std::unordered_map<std::string, SteadyClock::time_point> lastLoggedError_;
  int loggedErrors_ = 0;

  // Main thread only.
  bool crashReportingStarted_ = false;
  std::unique_ptr<ErrorSink> errorSink_;
  std::unique_ptr<HttpClient> http_;
  bool inFlight_ = false;
  double backoff_ = 0;
  SteadyClock::time_point nextAttempt_;
  bool failing_ = false;

  std::mutex checksMutex_;
  std::vector<std::thread> checks_;
};

}  // namespace ink
