#pragma once
// The game's analytics: the one static call every part of the game reports a player action with
// (AnalyticsEventer::AddLog), the Analytics component that starts the analytics service and hands
// it the events, the plain event and parameter values, and three small scene components:
// Analytics_OnClickSendEvent (an event on a button click), EventOnCreate (an event once per
// installation) and CrashReportHooks (the crash-reporting test hooks).
//
// The service is the engine's AnalyticsService (platform/services/analytics_service.h). Every
// event handed to it is also written to the trace: {"kind":"analytics","event":"AD_Skip"}.
//
// Threads: the service's dependency check completes on a thread of its own; Analytics' handler,
// the initialisation and OnAnalyticsInit (so CrashReportHooks::Init) run there. They touch no
// scene object: they set atomic fields and call the service, and their log lines are written by
// Analytics on the main thread at its next frame. OnAnalyticsInit serialises subscribing,
// unsubscribing and raising, so a handler unsubscribed on the main thread never runs afterwards.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/data/codecs.h"
#include "platform/services/analytics_service.h"

namespace inkpaw {

// A parameter as scenes and game code give it: name and value, both text.
struct AnalyticsEventer_Parameter {
  std::string parameterName;
  std::string parameterValue;

  // "Name = <color=cyan>name</color>    ,    Value = <color=yellow>value</color>"
  std::string ToString() const;
  bool operator==(const AnalyticsEventer_Parameter&) const = default;
};

enum class ParameterValueType : int32_t { String = 0, Long = 1, Double = 2 };
INK_ENUM(ParameterValueType, String, Long, Double)

// A parameter with the type its value is sent as.
struct AnalitycsParameter {
  ParameterValueType valueType = ParameterValueType::String;
  std::string name;
  std::string value;  // text form of the value
};

// One event for the service: a name and its service parameters.
class AnalitycsEvent {
 public:
  std::string eventName;

  explicit AnalitycsEvent(std::string name) : eventName(std::move(name)) {}
  // Absent entries are skipped.
  AnalitycsEvent(std::string name, const std::vector<std::optional<ink::AnalyticsParameter>>& list);
  // Each converted by its valueType: Long parsed as a 64-bit integer, Double as a double, String
  // unchanged. A value that does not parse is sent as text, with an error line naming it.
  AnalitycsEvent(std::string name, const std::vector<AnalitycsParameter>& list);

  void AddParameter(ink::AnalyticsParameter parameter);
  void AddParameter(const std::vector<ink::AnalyticsParameter>& list);
  std::vector<ink::AnalyticsParameter> GetParameters() const { return parameters_; }
  size_t parameterCount() const { return parameters_.size(); }

 private:
  std::vector<ink::AnalyticsParameter> parameters_;
};

// A process-wide event raised on another thread (see the top of this file).
class SharedEvent {
 public:
  ink::Subscription Subscribe(std::function<void()> fn);
  void Unsubscribe(ink::Subscription& s);
  void Invoke();
  void Clear();
  size_t size() const;

 private:
  mutable std::recursive_mutex mutex_;
  ink::Event<> event_;
};

class Analytics : public ink::Component {
  INK_COMPONENT(Analytics, ink::Component)

 public:
  bool keepAcrossScenes = false;
  bool debug = false;
  std::atomic<bool> analyticsInitialized{false};
  std::atomic<ink::DependencyStatus> dependencyStatus{ink::DependencyStatus::UnavailableOther};

  // Raised once the service is initialised, on the service's thread.
  static SharedEvent OnAnalyticsInit;

  static Analytics* Instance() { return instance_.get(); }
  // No instance and no handlers: a fresh process.
  static void ResetStatics();

  // Hands one event to the service (and the trace).
  void AddLog(const AnalitycsEvent& aEvent);
  // Writes `s` to the log when debug is set.
  void DebugLog(std::string_view s);
  // The engine's analytics service, or null.
  ink::AnalyticsService* service() const { return service_; }

  void Awake() override;
  void Start() override { Func_Start(); }
  void Update() override;
  void OnDestroy() override;

 protected:
  // The first-frame operation: asks the service to check its dependencies.
  virtual void Func_Start();

 private:
  void OnDependencyCheck(ink::DependencyStatus status);  // on the service's thread
  void InitializeAnalytics();                            // on the service's thread
  void Write(ink::LogLevel level, std::string text);
  void FlushLines();

  ink::AnalyticsService* service_ = nullptr;
  bool duplicate_ = false;  // a second copy kept across scenes, destroying itself
  std::thread::id mainThread_;
  std::mutex linesMutex_;
  std::vector<ink::LogLine> lines_;  // written on other threads, told at the next frame
  bool checking_ = false;

  static ink::Ref<Analytics> instance_;
};

// The one call by which the game reports an analytics event. Nothing happens without an
// Analytics instance.
class AnalyticsEventer {
 public:
  static void AddLog(std::string_view eventName,
                     const std::vector<AnalyticsEventer_Parameter>& parameters = {});
};

// Sends its event when the button on its object is clicked.
class Analytics_OnClickSendEvent : public ink::Component {
  INK_COMPONENT(Analytics_OnClickSendEvent, ink::Component)

 public:
  std::string eventName;
  std::vector<AnalyticsEventer_Parameter> parameters;

  void LogEvent();
  void OnEnable() override;
  void OnDisable() override;

 private:
  ink::Subscription click_;
};

// Sends its event once per installation, when its object is created: the store key
// prefixKey + eventName marks it sent. Without oneshotEvent it sends nothing.
class EventOnCreate : public ink::Component {
  INK_COMPONENT(EventOnCreate, ink::Component)

 public:
  std::string eventName;
  bool oneshotEvent = false;
  std::string prefixKey;

  void LogEvent();
  void Awake() override { LogEvent(); }
};

// Test hooks of crash reporting: once analytics is initialised it starts crash reporting and
// raises one test error; with debug (copied from Analytics) one more every
// delayBetweenExceptions seconds of real time.
class CrashReportHooks : public ink::Component {
  INK_COMPONENT(CrashReportHooks, ink::Component)

 public:
  static constexpr std::string_view kTestError = "Test exception please ignore!";

  int delayBetweenExceptions = 60;
  float currentTimer = 0;
  std::atomic<bool> isInit{false};
  std::atomic<bool> debug{false};

  // Runs on the service's thread through Analytics::OnAnalyticsInit.
  void Init();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void RaiseTestError();

  ink::Subscription init_;
};

}  // namespace inkpaw

template <>
struct ink::FieldCodec<inkpaw::AnalyticsEventer_Parameter> {
  static bool Read(const Json& j, inkpaw::AnalyticsEventer_Parameter& out, ReadContext& ctx);
  static Json Write(const inkpaw::AnalyticsEventer_Parameter& p, WriteContext& ctx);
};
