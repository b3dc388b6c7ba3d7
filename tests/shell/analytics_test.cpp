// The game's analytics: AddLog's rules (no instance, no parameters, the debug lines), the event
// and parameter values, the start-up on the service's thread, one instance across scenes, the
// once-per-installation event, the click event and the crash-reporting test hooks.

#include "shell/analytics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/ui/button.h"
#include "tests/shell/fake_analytics.h"
#include "tests/shell/shell_fixture.h"

namespace inkpaw::test {
namespace {

using ink::AnalyticsParameter;

// Runs the analytics components against a recording service and compares what reached it, and what
// was logged, with the expected lists. SetUp puts a FakeAnalytics into the engine, the Make
// helpers build the components, and StartUp carries the dependency check through to its end. The
// assertions then read copies of the recorded events, calls and errors. Events can be sent without
// StartUp, but everything tied to initialisation needs it. Analytics also keeps static state that
// is not tied to one engine, so it is reset before and after each test.
class AnalyticsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Tests subscribe lambdas that hold references to their own locals to the static
    // OnAnalyticsInit, so nothing static may carry over into the next test.
    Analytics::ResetStatics();
    // The system is added before any component exists, so it is in place when the first Analytics
    // wakes. The engine holds it; the pointer is only for access and must not be used after
    // TearDown.
    service = &engine->AddSystem<FakeAnalytics>();
  }
  void TearDown() override {
    ShellTest::TearDown();
    Analytics::ResetStatics();
  }

  // An Analytics on its own object, its scene fields set before it wakes.
  Analytics& MakeAnalytics(bool debug = false, bool keepAcrossScenes = false) {
    ink::GameObject& o = engine->CreateStaged("Analytics");
    auto& a = o.AddComponent<Analytics>();
    a.debug = debug;
    a.keepAcrossScenes = keepAcrossScenes;
    // Leaving the staging parent wakes the object, so both fields have to be set above this line.
    // Instance() and AddLog work from here on, before any frame has run.
    o.SetParent(nullptr);
    return a;
  }
  // The first frame, the check on the service's thread, and the frame that writes its lines.
  void StartUp() {
    Frame();
    // Joins the check's thread, so all that its callback wrote is visible to the test afterwards.
    // Without it the outcome of the next frame would depend on timing.
    service->WaitForDependencyChecks();
    Frame();
  }
  EventOnCreate& MakeEventOnCreate(bool oneshot) {
    ink::GameObject& o = engine->CreateStaged("Event");
    auto& e = o.AddComponent<EventOnCreate>();
    e.eventName = "First_Start";
    e.oneshotEvent = oneshot;
    // The prefs key is the prefix and the event name joined, here "EventOnCreate_First_Start",
    // which the tests below look up.
    e.prefixKey = "EventOnCreate_";
    o.SetParent(nullptr);
    return e;
  }
  // These objects are not staged, so the component is live at once. Tests that change its delay or
  // switch it off do so before StartUp runs the first frame.
  CrashReportHooks& MakeHooks() {
    return engine->CreateObject("Hooks").AddComponent<CrashReportHooks>();
  }

  FakeAnalytics* service = nullptr;
};

TEST_F(AnalyticsTest, AddLogWithoutAnAnalyticsInstanceSendsNothingAndLogsNothing) {
  // The service is registered even here, so it is the lack of an Analytics instance that stops the
  // event.
  AnalyticsEventer::AddLog("AD_Skip", {{"level", "3"}});
  EXPECT_TRUE(service->events().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AnalyticsTest, AddLogWithNoParametersSendsTheEventByNameAlone) {
  MakeAnalytics();
  // StartUp has not run, so this also shows that events do not wait for the dependency check.
  AnalyticsEventer::AddLog("AD_Skip");
  // An explicit empty list must take the same path as an omitted one: the call without a parameter
  // list.
  AnalyticsEventer::AddLog("AD_Skip_3", {});
  auto events = service->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "AD_Skip");
  EXPECT_FALSE(events[0].withParameters);
  EXPECT_FALSE(events[1].withParameters);
  EXPECT_TRUE(log.lines().empty()) << "no lines without debug";
}

TEST_F(AnalyticsTest, WithDebugTheLogHoldsTheNameLineAndEachParameterInOrder) {
  MakeAnalytics(true);
  AnalyticsEventer::AddLog("RateStar_5", {{"stars", "5"}, {"where", "menu"}});
  auto events = service->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].withParameters);
  EXPECT_EQ(events[0].parameters, (std::vector<AnalyticsParameter>{{"stars", std::string("5")},
                                                                   {"where", std::string("menu")}}))
      << "every parameter as text";
  // The log holds two entries, not four: the sentence, then one text whose rows are parted by line
  // breaks.
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{
                "Logging a RateStar_5 event.",
                "EventName = <color=white>RateStar_5</color>\n"
                "Name = <color=cyan>stars</color>    ,    Value = <color=yellow>5</color>\n"
                "Name = <color=cyan>where</color>    ,    Value = <color=yellow>menu</color>"}));
}

TEST_F(AnalyticsTest, EventValuesConvertParametersByTheirType) {
  // -9000000000 lies below the 32-bit minimum of -2147483648, so it arrives intact only through a
  // 64-bit conversion. "12abc" starts with digits but is not wholly a number, so it stays text
  // instead of being cut to 12.
  AnalitycsEvent typed("Typed", std::vector<AnalitycsParameter>{
                                    {ParameterValueType::Long, "coins", "-9000000000"},
                                    {ParameterValueType::Double, "ratio", "2.5"},
                                    {ParameterValueType::String, "mode", "Draw"},
                                    {ParameterValueType::Long, "bad", "12abc"},
                                });
  EXPECT_EQ(typed.GetParameters(),
            (std::vector<AnalyticsParameter>{{"coins", int64_t(-9000000000)},
                                             {"ratio", 2.5},
                                             {"mode", std::string("Draw")},
                                             {"bad", std::string("12abc")}}));
  EXPECT_TRUE(
      log.Contains(ink::LogLevel::Error,
                   "AnalitycsEvent 'Typed': parameter 'bad' value \"12abc\" is not a 64-bit "
                   "integer; it is sent as text"));

  AnalitycsEvent listed("Listed", std::vector<std::optional<AnalyticsParameter>>{
                                      AnalyticsParameter{"a", int64_t(1)}, std::nullopt,
                                      AnalyticsParameter{"b", 0.5}});
  // A list added later goes after the entries given to the constructor, hence the order a, b, c.
  listed.AddParameter(std::vector<AnalyticsParameter>{{"c", std::string("x")}});
  std::vector<AnalyticsParameter> copy = listed.GetParameters();
  copy.clear();
  EXPECT_EQ(listed.GetParameters(), (std::vector<AnalyticsParameter>{
                                        {"a", int64_t(1)}, {"b", 0.5}, {"c", std::string("x")}}))
      << "absent entries skipped; GetParameters hands out a copy";
}

TEST_F(AnalyticsTest, StartUpChecksOnTheServiceThreadThenInitialisesAndRaisesOnAnalyticsInitOnce) {
  Analytics& analytics = MakeAnalytics(true);
  int raised = 0;
  std::thread::id raisedOn;
  // The lambda runs on the service's thread and writes plain locals without a lock. That works
  // because StartUp joins the thread before the test reads them.
  Analytics::OnAnalyticsInit.Subscribe([&] {
    ++raised;
    raisedOn = std::this_thread::get_id();
  });
  EXPECT_FALSE(analytics.analyticsInitialized);
  EXPECT_EQ(analytics.dependencyStatus, ink::DependencyStatus::UnavailableOther);
  StartUp();

  EXPECT_TRUE(analytics.analyticsInitialized);
  EXPECT_EQ(analytics.dependencyStatus, ink::DependencyStatus::Available);
  EXPECT_EQ(raised, 1);
  ASSERT_EQ(service->checkThreads().size(), 1u);
  EXPECT_NE(service->checkThreads()[0], std::this_thread::get_id());
  EXPECT_EQ(raisedOn, service->checkThreads()[0]);
  // The whole list is compared, so the order of the calls counts too. The timeout is in
  // milliseconds: 30 * 60 * 1000 = 1800000, half an hour.
  EXPECT_EQ(service->calls(), (std::vector<std::string>{
                                  "collection on", "property sign_up_method=" + ink::PlatformName(),
                                  "timeout 1800000", "crash reporting"}));
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{"Enabling data collection.", "Set user properties."}))
      << "written on the main thread at the next frame";
  // Later frames must not start a second check or raise the event again.
  Frame(3);
  EXPECT_EQ(raised, 1);
}

TEST_F(AnalyticsTest, AFailedCheckLogsTheStatusAndEventsAreStillHandedOver) {
  // Set before the first frame, because the check's thread reads the field without a lock.
  service->status = ink::DependencyStatus::UnavailableUpdateRequired;
  Analytics& analytics = MakeAnalytics();
  int raised = 0;
  Analytics::OnAnalyticsInit.Subscribe([&] { ++raised; });
  StartUp();
  EXPECT_FALSE(analytics.analyticsInitialized);
  EXPECT_EQ(analytics.dependencyStatus, ink::DependencyStatus::UnavailableUpdateRequired);
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(service->calls().empty());
  EXPECT_TRUE(
      log.Contains(ink::LogLevel::Error,
                   "Could not resolve all analytics dependencies: UnavailableUpdateRequired"));
  // AddLog asks for an instance, not for analyticsInitialized, so the event passes even after the
  // failed check.
  AnalyticsEventer::AddLog("AD_Skip");
  EXPECT_EQ(service->events().size(), 1u);
}

TEST_F(AnalyticsTest, ASecondCopyKeptAcrossScenesDestroysItselfAndTheFirstStaysInstance) {
  Analytics& first = MakeAnalytics(false, true);
  Analytics& second = MakeAnalytics(false, true);
  // The Ref turns false once its object is destroyed. The plain reference second dangles from then
  // on, so only the Ref is used after StartUp.
  ink::Ref<ink::GameObject> secondObject(&second.gameObject());
  EXPECT_EQ(Analytics::Instance(), &first);
  StartUp();
  EXPECT_FALSE(secondObject);
  EXPECT_EQ(Analytics::Instance(), &first);
  EXPECT_TRUE(first.gameObject().dontDestroyOnLoad());
  EXPECT_EQ(service->checkThreads().size(), 1u) << "only the first starts the service";
}

TEST_F(AnalyticsTest, AnEventOnCreateSendsOnlyOnTheFirstCreationOfAnInstallation) {
  MakeAnalytics();
  // Waking is enough to send the event and store 1 under the key; no frame is needed.
  MakeEventOnCreate(true);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt("EventOnCreate_First_Start"), 1);
  MakeEventOnCreate(true);
  // Neither the creation of this third object nor the direct LogEvent call adds an event, so the
  // count stays at 1.
  MakeEventOnCreate(false).LogEvent();
  auto events = service->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "First_Start");
}

TEST_F(AnalyticsTest, AnEventOnCreateWithoutAnalyticsSendsNothingAndMarksNothing) {
  MakeEventOnCreate(true);
  // The key is written only when the event could be handed over. Marking it here would lose the
  // event for good.
  EXPECT_FALSE(ink::PrefsOf(*engine).HasKey("EventOnCreate_First_Start"));
  MakeAnalytics();
  MakeEventOnCreate(true);
  EXPECT_EQ(service->events().size(), 1u) << "still unsent, so the next creation sends it";
}

TEST_F(AnalyticsTest, AClickOnTheButtonSendsTheConfiguredEvent) {
  MakeAnalytics();
  ink::GameObject& o = engine->CreateObject("Rate");
  auto& button = o.AddComponent<ink::Button>();
  auto& sender = o.AddComponent<Analytics_OnClickSendEvent>();
  // The fields are filled in after the component was added and still take effect, since they are
  // read at the click.
  sender.eventName = "RateClose";
  sender.parameters = {{"from", "menu"}};
  button.OnClick.Invoke();
  o.SetActive(false);
  // The button's event is raised directly, yet the sender on the inactive object must stay silent.
  button.OnClick.Invoke();
  auto events = service->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "RateClose");
  EXPECT_EQ(events[0].parameters, (std::vector<AnalyticsParameter>{{"from", std::string("menu")}}));
}

TEST_F(AnalyticsTest, CrashHooksWithoutDebugRaiseExactlyOneTestErrorAtInitialisation) {
  MakeAnalytics();
  CrashReportHooks& hooks = MakeHooks();
  StartUp();
  EXPECT_TRUE(hooks.isInit);
  EXPECT_FALSE(hooks.debug);
  EXPECT_EQ(service->calls().back(), "crash reporting");
  EXPECT_EQ(service->errors(), (std::vector<std::string>{"Test exception please ignore!"}));
  // 3900 further frames add nothing: without debug the error raised at initialisation is the only
  // one.
  Frame(130 * 30);
  EXPECT_EQ(service->errors().size(), 1u);
}

TEST_F(AnalyticsTest, CrashHooksWithDebugRaiseOneMoreEveryDelayOfRealTime) {
  MakeAnalytics(true);
  CrashReportHooks& hooks = MakeHooks();
  hooks.delayBetweenExceptions = 10;
  StartUp();
  // The test never sets this flag. It follows the debug field of the Analytics, which is why it is
  // false in the test before.
  EXPECT_TRUE(hooks.debug);
  engine->time().SetTimeScale(0);  // real time, not game time
  // With a repeat about every 300 frames, the second error falls inside these 315 and the third
  // inside the next 300, with some 15 frames to spare.
  Frame(315);
  EXPECT_EQ(service->errors().size(), 2u);
  Frame(300);
  EXPECT_EQ(service->errors().size(), 3u);
}

TEST_F(AnalyticsTest, CrashHooksDisabledBeforeTheServiceStartsNeverInitialise) {
  MakeAnalytics();
  CrashReportHooks& hooks = MakeHooks();
  // Switched off before the first frame, so the service starts up without the hooks taking part.
  hooks.gameObject().SetActive(false);
  StartUp();
  EXPECT_FALSE(hooks.isInit);
  EXPECT_TRUE(service->errors().empty());
}

}  // namespace
}  // namespace inkpaw::test
