#pragma once
// The analytics and crash-reporting service the game's Analytics component talks to: a check of
// the service's own dependencies that reports a status, the collection switch, user properties,
// the session time-out, named events with or without typed parameters, the default app instance
// (which starts crash reporting), and non-fatal error reports.
//
// Threads: every operation may be called from any thread. The dependency check completes on a
// thread of the service's own; its handler runs there.
//
// LocalAnalytics (analytics_local.h) is the embedded service: a durable outbox of events in the
// data folder, sent in batches to a collector over HTTP when one is configured.

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ink {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,        // the service is switched off on this device
  UnavailableInvalid,         // its configuration is wrong (e.g. a malformed collector address)
  UnavailableMissing,         // a part it needs is not there (no HTTP library, no service)
  UnavailablePermission,      // it may not write where it keeps its data
  UnavailableUpdateRequired,  // a part it needs is too old
  UnavailableUpdating,        // a part it needs is being updated
  UnavailableOther,           // any other reason; also the state before any check
};

// "Available", "UnavailableOther", ...
std::string_view DependencyStatusName(DependencyStatus status);

// One typed parameter of an event.
struct AnalyticsParameter {
  using Value = std::variant<std::string, int64_t, double>;

  std::string name;
  Value value;

  bool operator==(const AnalyticsParameter&) const = default;
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;

  // Checks what the service needs, repairs what it can (e.g. creates its folder), and calls
  // `done` with the result on the service's own thread.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  // Returns once the handler of every check started so far has returned.
  virtual void WaitForDependencyChecks() = 0;

  // Whether events may leave the device. Events are kept either way.
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
  // After this long without an event, the next event starts a new session.
  virtual void SetSessionTimeout(std::chrono::milliseconds timeout) = 0;

  virtual void LogEvent(std::string_view name) = 0;
  virtual void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) = 0;

  // The default app instance: the first call starts crash reporting (reports of earlier crashes
  // are handed in, and error lines of the engine log become non-fatal error reports).
  virtual void StartCrashReporting() = 0;
  virtual void RecordNonFatal(std::string_view message) = 0;
};

// The name of the platform the program runs on ("Linux", "Android", ...).
std::string PlatformName();

// The names of the predefined user properties and the built-in event names.
namespace analytics_names {
inline constexpr std::string_view kSignUpMethod = "sign_up_method";
inline constexpr std::string_view kCrashEvent = "app_crash";
inline constexpr std::string_view kErrorEvent = "app_error";
}  // namespace analytics_names

}  // namespace ink
