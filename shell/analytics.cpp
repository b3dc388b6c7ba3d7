/*
 * Brings the analytics service up and passes the game's events to it. Analytics takes the service
 * in Awake and requests the dependency check at its start; a good result configures the service
 * and raises OnAnalyticsInit, which CrashReportHooks waits for. Events take a separate path, from
 * AnalyticsEventer or a scene component through Analytics::AddLog to the trace and the service,
 * and do not wait for that initialisation. Log lines from the service's thread collect in a locked
 * list until the main thread writes them.
 */
#include "shell/analytics.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/ui/button.h"

namespace inkpaw {
namespace {

constexpr std::chrono::minutes kSessionTimeout{30};

// Accepts only text that is a number from first to last character: "42" gives 42, while "42x", "
// 42", "+42", an empty text and a value beyond 64 bits give nothing.
std::optional<int64_t> ParseLong(const std::string& text) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<double> ParseDouble(const std::string& text) {
  // Needed because strtod would stop at the end of an empty text too, which the check below would
  // take for a valid 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The whole text must be used, and infinities and NaN are refused: "1.5" passes, "1.5s" and
  // "1e999" do not.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

// ---- parameters and events -----------------------------------------------------------------

std::string AnalyticsEventer_Parameter::ToString() const {
  return "Name = <color=cyan>" + parameterName + "</color>    ,    Value = <color=yellow>" +
         parameterValue + "</color>";
}

AnalitycsEvent::AnalitycsEvent(std::string name,
                               const std::vector<std::optional<ink::AnalyticsParameter>>& list)
    : eventName(std::move(name)) {
  for (const auto& p : list)
    if (p) parameters_.push_back(*p);
}

AnalitycsEvent::AnalitycsEvent(std::string name, const std::vector<AnalitycsParameter>& list)
    : eventName(std::move(name)) {
  for (const AnalitycsParameter& p : list) {
    // Stays empty when parsing fails, which leads to the text fallback below. A Long "12" is sent
    // as the integer 12, while a Long "12.5" logs an error and is sent as the text "12.5".
    std::optional<ink::AnalyticsParameter::Value> value;
    const char* expected = nullptr;
    switch (p.valueType) {
      case ParameterValueType::Long:
        if (auto v = ParseLong(p.value)) value = *v;
        expected = "a 64-bit integer";
        break;
      case ParameterValueType::Double:
        if (auto v = ParseDouble(p.value)) value = *v;
        expected = "a number";
        break;
      case ParameterValueType::String:
        value = p.value;
        break;
    }
    if (!value) {
      ink::Log::Error("AnalitycsEvent '" + eventName + "': parameter '" + p.name + "' value \"" +
                      p.value + "\" is not " + expected + "; it is sent as text");
      value = p.value;
    }
    parameters_.push_back(ink::AnalyticsParameter{p.name, std::move(*value)});
  }
}

void AnalitycsEvent::AddParameter(ink::AnalyticsParameter parameter) {
  parameters_.push_back(std::move(parameter));
}

void AnalitycsEvent::AddParameter(const std::vector<ink::AnalyticsParameter>& list) {
  parameters_.insert(parameters_.end(), list.begin(), list.end());
}

// ---- SharedEvent ---------------------------------------------------------------------------

ink::Subscription SharedEvent::Subscribe(std::function<void()> fn) {
  // The mutex is recursive, so a handler running inside Invoke may subscribe or unsubscribe on the
  // same thread without a deadlock.
  std::lock_guard lock(mutex_);
  return event_.Subscribe(std::move(fn));
}

void SharedEvent::Unsubscribe(ink::Subscription& s) {
  std::lock_guard lock(mutex_);
  event_.Unsubscribe(s);
}

void SharedEvent::Invoke() {
  // Held while the handlers run. An Unsubscribe on another thread therefore waits for a running
  // handler to return, and the handler's owner can go afterwards.
  std::lock_guard lock(mutex_);
  event_.Invoke();
}

void SharedEvent::Clear() {
  std::lock_guard lock(mutex_);
  event_.Clear();
}

size_t SharedEvent::size() const {
  std::lock_guard lock(mutex_);
  return event_.size();
}

// ---- Analytics -----------------------------------------------------------------------------

SharedEvent Analytics::OnAnalyticsInit;
ink::Ref<Analytics> Analytics::instance_;

INK_REFLECT(Analytics) {
  type.Field("keepAcrossScenes", &Analytics::keepAcrossScenes);
  type.Field("debug", &Analytics::debug);
}

void Analytics::ResetStatics() {
  OnAnalyticsInit.Clear();
  instance_.Reset();
}

void Analytics::Awake() {
  // Write compares against this thread to choose between writing at once and queueing, so it is
  // set before anything can log.
  mainThread_ = std::this_thread::get_id();
  if (keepAcrossScenes) {
    gameObject().SetDontDestroyOnLoad(true);
    // Among copies kept across scenes the first one stays: a later copy leaves before it replaces
    // the instance or takes the service. Without keepAcrossScenes the newest component becomes the
    // instance.
    if (Instance() && Instance() != this) {
      duplicate_ = true;
      engine().Destroy(gameObject());
      return;
    }
  }
  instance_.Reset(this);
  service_ = engine().GetSystem<ink::AnalyticsService>();
}

void Analytics::Func_Start() {
  // A copy on its way out must not start a second check if its start still comes.
  if (duplicate_) return;
  if (!service_) {
    // With no service the failure takes the same path as a failed check, but directly on the
    // calling thread.
    OnDependencyCheck(ink::DependencyStatus::UnavailableMissing);
    return;
  }
  // Set before the request, since the handler captures this component and OnDestroy uses the flag
  // to know that it has to wait.
  checking_ = true;
  service_->CheckAndFixDependencies([this](ink::DependencyStatus s) { OnDependencyCheck(s); });
}

void Analytics::OnDependencyCheck(ink::DependencyStatus status) {
  dependencyStatus = status;
  if (status == ink::DependencyStatus::Available) {
    InitializeAnalytics();
  } else {
    Write(ink::LogLevel::Error, "Could not resolve all analytics dependencies: " +
                                    std::string(ink::DependencyStatusName(status)));
  }
}

void Analytics::InitializeAnalytics() {
  DebugLog("Enabling data collection.");
  service_->SetAnalyticsCollectionEnabled(true);
  DebugLog("Set user properties.");
  service_->SetUserProperty(ink::analytics_names::kSignUpMethod, ink::PlatformName());
  service_->SetSessionTimeout(kSessionTimeout);
  // Crash reporting starts with the service, not only with the test hooks: the crash reports of
  // earlier runs are handed on at every start.
  service_->StartCrashReporting();
  // Set before the event is raised, so that handlers already find analytics initialised.
  analyticsInitialized = true;
  OnAnalyticsInit.Invoke();
}

void Analytics::AddLog(const AnalitycsEvent& aEvent) {
  DebugLog("Logging a " + aEvent.eventName + " event.");
  // Written before the service is looked at, so the trace shows the event even when there is no
  // service.
  engine().trace().Write("analytics", {{"event", aEvent.eventName}});
  if (!service_) return;
  if (aEvent.parameterCount() > 0) {
    std::vector<ink::AnalyticsParameter> parameters = aEvent.GetParameters();
    service_->LogEvent(aEvent.eventName, parameters);
  } else {
    service_->LogEvent(aEvent.eventName);
  }
}

void Analytics::DebugLog(std::string_view s) {
  if (debug) Write(ink::LogLevel::Info, std::string(s));
}

void Analytics::Write(ink::LogLevel level, std::string text) {
  if (std::this_thread::get_id() == mainThread_) {
    // Lines queued earlier by other threads go out first, ahead of this newer one.
    FlushLines();
    ink::Log::Write(level, text);
    return;
  }
  std::lock_guard lock(linesMutex_);
  lines_.push_back(ink::LogLine{level, std::move(text), -1});
}

void Analytics::FlushLines() {
  std::vector<ink::LogLine> lines;
  {
    // The lock covers only the swap. Writing happens on the private list, so another thread adding
    // a line does not wait for the log output.
    std::lock_guard lock(linesMutex_);
    lines.swap(lines_);
  }
  for (const ink::LogLine& line : lines) ink::Log::Write(line.level, line.text);
}

void Analytics::Update() {
  FlushLines();
}

void Analytics::OnDestroy() {
  // The check's handler uses this component: it must have returned before the component goes.
  if (checking_ && service_) service_->WaitForDependencyChecks();
  // After the wait the handler can add no more lines, and no further Update will come to write
  // those it left.
  FlushLines();
  if (instance_ == this) instance_.Reset();
}

// ---- AnalyticsEventer ----------------------------------------------------------------------

void AnalyticsEventer::AddLog(std::string_view eventName,
                              const std::vector<AnalyticsEventer_Parameter>& parameters) {
  Analytics* analytics = Analytics::Instance();
  // Callers need not check whether analytics exists in the scene: without an instance the event is
  // dropped.
  if (!analytics) return;
  AnalitycsEvent event{std::string(eventName)};
  // Values from this call go to the service as text, even when they look like numbers. Typed
  // values need an AnalitycsEvent built from AnalitycsParameter entries.
  for (const AnalyticsEventer_Parameter& p : parameters)
    event.AddParameter(ink::AnalyticsParameter{p.parameterName, p.parameterValue});
  analytics->AddLog(event);
  if (analytics->debug) {
    std::string text = "EventName = <color=white>" + std::string(eventName) + "</color>";
    for (const AnalyticsEventer_Parameter& p : parameters) text += "\n" + p.ToString();
    ink::Log::Info(text);
  }
}

// ---- Analytics_OnClickSendEvent ------------------------------------------------------------

INK_REFLECT(Analytics_OnClickSendEvent) {
  type.Field("eventName", &Analytics_OnClickSendEvent::eventName);
  type.Field("parameters", &Analytics_OnClickSendEvent::parameters);
  type.Method("LogEvent", &Analytics_OnClickSendEvent::LogEvent);
}

void Analytics_OnClickSendEvent::LogEvent() {
  AnalyticsEventer::AddLog(eventName, parameters);
}

void Analytics_OnClickSendEvent::OnEnable() {
  // Paired with OnDisable, so switching the object off and on again leaves one subscription and
  // one event per click. Without a button on the object nothing is subscribed.
  if (ink::Button* button = gameObject().GetComponent<ink::Button>())
    click_ = button->OnClick.Subscribe(*this, [this] { LogEvent(); });
}

void Analytics_OnClickSendEvent::OnDisable() {
  if (ink::Button* button = gameObject().GetComponent<ink::Button>())
    button->OnClick.Unsubscribe(click_);
  click_ = {};
}

// ---- EventOnCreate -------------------------------------------------------------------------

INK_REFLECT(EventOnCreate) {
  type.Field("eventName", &EventOnCreate::eventName);
  type.Field("oneshotEvent", &EventOnCreate::oneshotEvent);
  type.Field("prefixKey", &EventOnCreate::prefixKey);
  type.Method("LogEvent", &EventOnCreate::LogEvent);
}

void EventOnCreate::LogEvent() {
  if (!oneshotEvent) return;
  const std::string key = prefixKey + eventName;
  Analytics* analytics = Analytics::Instance();
  // The presence of the key counts, not its value. Without an Analytics instance the key is not
  // written, so the event is still due the next time such an object is created. Since this runs in
  // Awake, the Awake of Analytics has to come first for the event to be sent.
  if (!analytics || ink::PrefsOf(engine()).HasKey(key)) return;
  analytics->AddLog(AnalitycsEvent(eventName));
  ink::PrefsOf(engine()).SetInt(key, 1);
}

// ---- CrashReportHooks ----------------------------------------------------------------------

INK_REFLECT(CrashReportHooks) {
  type.Field("delayBetweenExceptions", &CrashReportHooks::delayBetweenExceptions);
  type.Field("currentTimer", &CrashReportHooks::currentTimer);
}

void CrashReportHooks::OnEnable() {
  // Init is reached through this subscription, so the component has to be enabled before Analytics
  // raises the event.
  init_ = Analytics::OnAnalyticsInit.Subscribe([this] { Init(); });
}

void CrashReportHooks::OnDisable() {
  // Waits for an Init that is running on the service's thread, so none is under way once this
  // returns.
  Analytics::OnAnalyticsInit.Unsubscribe(init_);
}

void CrashReportHooks::Init() {
  Analytics* analytics = Analytics::Instance();
  // Copied before isInit is set, because Update on the main thread reads debug as soon as it sees
  // isInit.
  debug = analytics && analytics->debug;
  if (ink::AnalyticsService* service = analytics ? analytics->service() : nullptr)
    service->StartCrashReporting();
  isInit = true;
  RaiseTestError();
}

void CrashReportHooks::Update() {
  if (!isInit || !debug) return;
  // Counts unscaled time, so a changed time scale does not alter the interval. With the default
  // 60, the next test error comes in the first frame after the timer has reached 60 seconds, and
  // the count restarts at 0 without carrying the excess over.
  if (currentTimer < static_cast<float>(delayBetweenExceptions)) {
    currentTimer += time().unscaledDeltaTime();
  } else {
    currentTimer = 0;
    RaiseTestError();
  }
}

void CrashReportHooks::RaiseTestError() {
  Analytics* analytics = Analytics::Instance();
  // Without an instance or a service no error is recorded.
  if (ink::AnalyticsService* service = analytics ? analytics->service() : nullptr)
    service->RecordNonFatal(kTestError);
}

}  // namespace inkpaw

// ---- data ----------------------------------------------------------------------------------

bool ink::FieldCodec<inkpaw::AnalyticsEventer_Parameter>::Read(
    const Json& j, inkpaw::AnalyticsEventer_Parameter& out, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Expected("an object with \"parameterName\" and \"parameterValue\"", j);
    return false;
  }
  // Filled apart from the output, which stays untouched unless every key reads well. A key that is
  // absent is no error and leaves its text empty.
  inkpaw::AnalyticsEventer_Parameter read;
  bool ok = true;
  for (const auto& [key, value] : j.items()) {
    auto place = ctx.At(key);
    if (key == "parameterName") {
      // The read stands before "&& ok" so that it runs even after an earlier failure, and one pass
      // reports the errors of all keys.
      ok = FieldCodec<std::string>::Read(value, read.parameterName, ctx) && ok;
    } else if (key == "parameterValue") {
      ok = FieldCodec<std::string>::Read(value, read.parameterValue, ctx) && ok;
    } else {
      ctx.Error("unknown key \"" + key + "\" (expected \"parameterName\" or \"parameterValue\")");
      ok = false;
    }
  }
  if (ok) out = std::move(read);
  return ok;
}

// Writes both keys even when their texts are empty, under the same names that Read accepts.
ink::Json ink::FieldCodec<inkpaw::AnalyticsEventer_Parameter>::Write(
    const inkpaw::AnalyticsEventer_Parameter& p, WriteContext&) {
  return Json{{"parameterName", p.parameterName}, {"parameterValue", p.parameterValue}};
}
