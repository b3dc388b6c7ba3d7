// Timed routines and delayed calls: when they resume, when they end, and what they leave behind.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "tests/platform/core/engine_fixture.h"

namespace ink::test {
namespace {

// Counts the live copies of the locals it stands for.
struct Guard {
  explicit Guard(int& live) : live_(live) { ++live_; }
  ~Guard() { --live_; }
  // A copy would lower the count in its destructor without having raised it, so copying is ruled
  // out.
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  int& live_;
};

class Runner : public Component {
  INK_COMPONENT(Runner, Component)
};

// The references are kept in the suspended routine, so the clock and the counter must outlive it.
// The counter keeps its starting value until the wait ends.
Routine AfterScaled(float seconds, const Time& time, int64_t& frame) {
  co_await WaitForSeconds(seconds);
  frame = time.frameCount();
}

Routine AfterReal(float seconds, const Time& time, int64_t& frame) {
  co_await WaitForSecondsRealtime(seconds);
  frame = time.frameCount();
}

// Ticks once a frame for ever, holding a guard.
Routine Forever(int& live, int& ticks) {
  // The loop has no end, so the count drops only when the suspended routine is destroyed together
  // with its locals. That makes it a test for routines left behind.
  Guard guard(live);
  for (;;) {
    co_await NextFrame();
    ++ticks;
  }
}

class RoutineTest : public EngineTest {
 protected:
  Runner& MakeRunner(const std::string& name = "runner") {
    return engine.CreateObject(name).AddComponent<Runner>();
  }
  void Note(const std::string& what) {
    calls.push_back(what + "@" + std::to_string(engine.time().frameCount()));
  }
  // Ends the routines while the counters their guards write to still exist.
  void TearDown() override { engine.DestroySceneObjects(); }

  // Members of this class are destroyed before the engine in the base class, so a routine still
  // alive at that point would write to counters that are gone. TearDown prevents that.
  int live = 0;  // guards alive in routines
  int ticks = 0;
};

TEST_F(RoutineTest, ScaledWaitsStandStillAtTimeScaleZeroRealWaitsGoOn) {
  Runner& runner = MakeRunner();
  int64_t scaled = 0, real = 0;
  // The scale is set before the routines start, so the scaled wait makes no progress from its
  // first frame on.
  engine.time().SetTimeScale(0);
  runner.StartCoroutine(AfterScaled(0.1f, engine.time(), scaled));
  runner.StartCoroutine(AfterReal(0.1f, engine.time(), real));
  Step(3);
  EXPECT_EQ(real, 3);
  Step(100);
  EXPECT_EQ(scaled, 0);

  engine.time().SetTimeScale(1);
  Step(3);
  // 3 + 100 frames at scale 0, then three frames of 1/30 s for the untouched 0.1 s, give frame
  // 106.
  EXPECT_EQ(scaled, 106);
}

// Waits and delays of whole numbers of frames end on that frame, whatever the step.
TEST(RoutineTimingTest, WaitsAndDelaysEndAfterTheRightNumberOfFrames) {
  struct Case {
    double step;
    float seconds;
    int64_t frames;
  };
  // A wait of 0 s still takes one frame, and 0.05 s is 1.5 frames of 1/30 s, so it ends on the
  // second. As a float, 0.1f lies slightly above 0.1, so comparing it exactly with three summed
  // steps could cost a fourth frame.
  const Case cases[] = {{1.0 / 30, 0, 1},      {1.0 / 30, 1.0f / 30, 1}, {1.0 / 30, 0.05f, 2},
                        {1.0 / 30, 0.1f, 3},   {1.0 / 30, 0.5f, 15},     {1.0 / 30, 0.9f, 27},
                        {1.0 / 30, 1, 30},     {0.02, 0.1f, 5},          {0.02, 0.3f, 15},
                        {1.0 / 60, 0.25f, 15}, {1.0 / 60, 2, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " s at " << c.step << " s a frame");
    Engine engine;
    Runner& runner = engine.CreateObject("runner").AddComponent<Runner>();
    engine.Step(c.step);  // start mid-run, with time already on the clock
    int64_t scaled = 0, real = 0, invoked = 0;
    runner.StartCoroutine(AfterScaled(c.seconds, engine.time(), scaled));
    runner.StartCoroutine(AfterReal(c.seconds, engine.time(), real));
    runner.Invoke("Call", c.seconds, [&] { invoked = engine.time().frameCount(); });
    // 150 frames cover the longest case, 120. A wait that never ended would leave its counter at 0
    // and fail the checks as -1.
    for (int i = 0; i < 150; ++i) engine.Step(c.step);
    // Everything was started in frame 1, so that frame is taken off: 0.1 s at 1/30 s a frame
    // resumes in frame 4, and 4 - 1 = 3.
    EXPECT_EQ(scaled - 1, c.frames);
    EXPECT_EQ(real - 1, c.frames);
    EXPECT_EQ(invoked - 1, c.frames);
  }
}

// Notes "<name>.begin", then "<name>.nextFrame" or "<name>.endOfFrame" after each wait.
Routine Script(std::string name, std::vector<WaitKind> waits,
               std::function<void(const std::string&)> note) {
  // This line runs inside StartCoroutine, before the first wait. The parameters are taken by value
  // because the routine goes on after the caller's temporaries are gone.
  note(name + ".begin");
  for (WaitKind wait : waits) {
    if (wait == WaitKind::NextFrame) {
      co_await NextFrame();
      note(name + ".nextFrame");
    } else {
      co_await EndOfFrame();
      note(name + ".endOfFrame");
    }
  }
}

constexpr WaitKind kNext = WaitKind::NextFrame;
constexpr WaitKind kEnd = WaitKind::EndOfFrame;

TEST_F(RoutineTest, NextFrameAndEndOfFrameResumeInTheirPlaceInTheFrame) {
  GameObject& a = engine.CreateObject("a");
  GameObject& b = engine.CreateObject("b");
  Recorder& ra = Record(a);
  Record(b);
  // Uses up frame 1 and its Start calls, so the log below opens with a plain Update in frame 2.
  Step();
  Take();

  auto note = [this](const std::string& what) { Note(what); };
  ra.on["Update"] = [&] {
    // Without this check each later Update would start two more scripts.
    if (engine.time().frameCount() != 2) return;
    ra.StartCoroutine(Script("x", {kEnd, kNext, kEnd}, note));
    ra.StartCoroutine(Script("y", {kNext, kEnd, kEnd}, note));
    engine.Destroy(b);  // destroys come after the end-of-frame routines
  };
  Step(3);
  // NextFrame resumes between the Update and LateUpdate passes, EndOfFrame after LateUpdate. x
  // first waits for the end of a frame and gets that of frame 2, in which it was started; y first
  // waits for the next frame, so its two end-of-frame waits fall in frames 3 and 4.
  EXPECT_EQ(Take(), (CallLog{// frame 2
                             "a.Update", "x.begin@2", "y.begin@2", "b.Update", "a.LateUpdate",
                             "b.LateUpdate", "x.endOfFrame@2", "b.OnDisable", "b.OnDestroy",
                             // frame 3
                             "a.Update", "x.nextFrame@3", "y.nextFrame@3", "a.LateUpdate",
                             "x.endOfFrame@3", "y.endOfFrame@3",
                             // frame 4: a second end-of-frame wait is for the next frame's end
                             "a.Update", "a.LateUpdate", "y.endOfFrame@4"}));
}

TEST_F(RoutineTest, RoutineStartedBetweenFramesResumesInTheNextOne) {
  Runner& runner = MakeRunner();
  auto note = [this](const std::string& what) { Note(what); };
  runner.StartCoroutine(Script("x", {kEnd, kNext}, note));
  runner.StartCoroutine(Script("y", {kNext}, note));
  Step(2);
  // Both begin at once, in frame 0. In frame 1 y resumes before x although x started first,
  // because the place in the frame decides. x asks for its next frame at the end of frame 1 and so
  // resumes in frame 2.
  EXPECT_EQ(Take(), (CallLog{"x.begin@0", "y.begin@0", "y.nextFrame@1", "x.endOfFrame@1",
                             "x.nextFrame@2"}));
}

TEST_F(RoutineTest, RoutineEndsWithItsLocalsWhenItsOwnerGoes) {
  struct Case {
    const char* how;
    std::function<void(Engine&, Runner&, RoutineHandle&)> end;
  };
  const Case cases[] = {
      {"deactivate", [](Engine&, Runner& r, RoutineHandle&) { r.gameObject().SetActive(false); }},
      {"deactivate parent",
       [](Engine&, Runner& r, RoutineHandle&) { r.gameObject().parent()->SetActive(false); }},
      {"destroy", [](Engine& e, Runner& r, RoutineHandle&) { e.Destroy(r.gameObject()); }},
      {"destroy now",
       [](Engine& e, Runner& r, RoutineHandle&) { e.DestroyImmediate(r.gameObject()); }},
      {"destroy parent",
       [](Engine& e, Runner& r, RoutineHandle&) { e.Destroy(r.gameObject().parent()); }},
      {"destroy component", [](Engine& e, Runner& r, RoutineHandle&) { e.Destroy(r); }},
      {"stop", [](Engine&, Runner& r, RoutineHandle& h) { r.StopCoroutine(h); }},
      {"stop all", [](Engine&, Runner& r, RoutineHandle&) { r.StopAllCoroutines(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    GameObject& parent = engine.CreateObject("parent");
    GameObject& child = engine.CreateObject("child", &parent);
    Runner& runner = child.AddComponent<Runner>();
    // Some cases destroy these objects, so the loop below reaches them through handles that then
    // read as empty.
    Ref<GameObject> parentRef(&parent), childRef(&child);
    live = ticks = 0;
    RoutineHandle handle = runner.StartCoroutine(Forever(live, ticks));
    EXPECT_TRUE(engine.scheduler().IsRunning(handle));
    Step(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(live, 1);

    const int atEnd = ticks;
    c.end(engine, runner, handle);
    // Deferred destroys are carried out at the end of this step; the other cases have ended the
    // routine before it.
    Step();
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(engine.scheduler().IsRunning(handle));
    EXPECT_LE(ticks, atEnd + 1);  // a deferred destroy lets this frame's tick happen
    const int afterEnd = ticks;
    // Switching the surviving objects back on must not revive the routine.
    for (Ref<GameObject> o : {parentRef, childRef})
      if (o) o->SetActive(true);
    Step(3);
    EXPECT_EQ(ticks, afterEnd);
    EXPECT_EQ(engine.scheduler().runningCount(), 0u);
    // Clears away what is left, so that the next case starts with a scene of its own.
    engine.DestroySceneObjects();
  }
}

TEST_F(RoutineTest, DisablingTheComponentLeavesItsRoutinesRunning) {
  Runner& runner = MakeRunner();
  runner.StartCoroutine(Forever(live, ticks));
  // Switching off the component, unlike its object, does not end the routine: it ticks in each of
  // the three frames.
  runner.SetEnabled(false);
  Step(3);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(live, 1);
}

Routine SwitchOwnObjectOff(GameObject& self, int& live, std::vector<std::string>& log) {
  Guard guard(live);
  co_await NextFrame();
  // The routine is running when its object goes off, and a coroutine can be destroyed only while
  // suspended. It therefore runs on to the next co_await and is ended there.
  self.SetActive(false);
  log.push_back("ran on to its next wait");
  co_await NextFrame();
  // Reached only if the routine outlived its object's deactivation; the test expects the log to
  // stay at one line.
  log.push_back("resumed");
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  Runner& runner = MakeRunner();
  std::vector<std::string> log;
  runner.StartCoroutine(SwitchOwnObjectOff(runner.gameObject(), live, log));
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"ran on to its next wait"}));
  EXPECT_EQ(live, 0);
  runner.gameObject().SetActive(true);
  Step(2);
  EXPECT_EQ(log.size(), 1u);
}

Routine Inner(std::function<void(const std::string&)> note, int& live, bool wait) {
  Guard guard(live);
  note("inner.begin");
  // With wait false the body runs from begin to end without suspending here, which the test uses
  // for an inner routine that ends in the same turn.
  if (wait) co_await NextFrame();
  note("inner.end");
}

Routine Outer(std::function<void(const std::string&)> note, int& live, bool wait) {
  Guard guard(live);
  note("outer.begin");
  // The awaited routine is a temporary held by the suspended outer one, so destroying the outer
  // routine destroys it too.
  co_await Inner(note, live, wait);
  note("outer.middle");
  Routine again = Inner(note, live, false);  // a named routine may be awaited too
  co_await again;
  note("outer.end");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEnd) {
  Runner& runner = MakeRunner();
  auto note = [this](const std::string& what) { Note(what); };
  Step();
  RoutineHandle h = runner.StartCoroutine(Outer(note, live, true));
  // One guard belongs to the outer routine, the other to the inner one it is waiting on.
  EXPECT_EQ(live, 2);
  Step();
  // When the inner routine ends in frame 2, the outer one goes on in the same turn. The second
  // inner routine does not wait, so everything after the single wait is noted in frame 2.
  EXPECT_EQ(Take(), (CallLog{"outer.begin@1", "inner.begin@1", "inner.end@2", "outer.middle@2",
                             "inner.begin@2", "inner.end@2", "outer.end@2"}));
  EXPECT_EQ(live, 0);
  EXPECT_FALSE(engine.scheduler().IsRunning(h));

  // An inner routine that never waits leaves the outer one in the same turn.
  EXPECT_FALSE(runner.StartCoroutine(Outer(note, live, false)));
  EXPECT_EQ(Take().back(), "outer.end@2");
  EXPECT_EQ(live, 0);

  // Stopping the outer routine ends the inner one it waits on.
  h = runner.StartCoroutine(Outer(note, live, true));
  EXPECT_EQ(live, 2);
  runner.StopCoroutine(h);
  EXPECT_EQ(live, 0);
  Step(2);
  // Neither routine gets past its begin line: stopping released both guards at once, and two more
  // frames resume nothing.
  EXPECT_EQ(Take(), (CallLog{"outer.begin@2", "inner.begin@2"}));
}

Routine Failing(int& live) {
  Guard guard(live);
  // The wait moves the throw out of StartCoroutine and into a frame step, where the engine has to
  // deal with it.
  co_await NextFrame();
  throw std::runtime_error("level 12 has no exit");
}

Routine AwaitFailing(int& live, bool& wentOn) {
  Guard guard(live);
  // The exception comes out of this co_await and nothing here catches it, so the next line is
  // skipped and both guards are released.
  co_await Failing(live);
  wentOn = true;
  co_await NextFrame();
}

TEST_F(RoutineTest, ExceptionEndsTheWholeRoutineWithAnErrorLine) {
  Runner& runner = MakeRunner();
  bool wentOn = false;
  LogCapture log;
  RoutineHandle h = runner.StartCoroutine(AwaitFailing(live, wentOn));
  EXPECT_EQ(live, 2);
  Step();
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "A routine ended with an exception: level 12 has no exit"));
  EXPECT_FALSE(wentOn);
  EXPECT_EQ(live, 0);
  EXPECT_FALSE(engine.scheduler().IsRunning(h));
  Step();  // the engine goes on
  EXPECT_EQ(engine.time().frameCount(), 2);
}

Routine AwaitFlag(const bool& flag, bool& done) {
  // The condition captures the flag by reference and reads it anew at each check, so the flag must
  // outlive the wait.
  co_await WaitUntil([&flag] { return flag; });
  done = true;
}

Routine AwaitWhile(const bool& flag, bool& done) {
  co_await WaitWhile([&flag] { return flag; });
  done = true;
}

TEST_F(RoutineTest, WaitUntilAndWaitWhileCheckOncePerFrame) {
  Runner& runner = MakeRunner();
  bool flag = false, untilDone = false, whileDone = false;
  runner.StartCoroutine(AwaitFlag(flag, untilDone));
  Step(3);
  EXPECT_FALSE(untilDone);
  flag = true;
  // The flag is already true, so WaitWhile really waits. Starting this routine must not check the
  // other one's condition out of turn.
  runner.StartCoroutine(AwaitWhile(flag, whileDone));
  EXPECT_FALSE(untilDone);  // checked in the frame's routine pass
  Step();
  EXPECT_TRUE(untilDone);
  EXPECT_FALSE(whileDone);
  // This ends the WaitWhile; the WaitUntil routine finished a frame earlier and is not affected.
  flag = false;
  Step();
  EXPECT_TRUE(whileDone);

  bool atOnce = false;
  runner.StartCoroutine(AwaitFlag(untilDone, atOnce));  // true already: no wait
  EXPECT_TRUE(atOnce);
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefused) {
  Runner& runner = MakeRunner("sleeper");
  runner.gameObject().SetActive(false);
  LogCapture log;
  RoutineHandle h = runner.StartCoroutine(Forever(live, ticks));
  EXPECT_FALSE(h);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Coroutine couldn't be started because the game object 'sleeper' is "
                           "inactive!"));
  // No guard is left behind by the refused routine, and the steps below show that it is not
  // started later, when the object is switched on.
  EXPECT_EQ(live, 0);
  runner.gameObject().SetActive(true);
  Step(2);
  EXPECT_EQ(ticks, 0);
}

// ---- delayed calls ------------------------------------------------------------------------

TEST_F(RoutineTest, InvokeRunsOnceAfterItsDelay) {
  Runner& runner = MakeRunner();
  std::vector<int64_t> frames;
  runner.Invoke("Fire", 0.1f, [&] { frames.push_back(engine.time().frameCount()); });
  EXPECT_TRUE(runner.IsInvoking("Fire"));
  EXPECT_FALSE(runner.IsInvoking("Other"));
  // Without a name the question covers every pending call of the component.
  EXPECT_TRUE(runner.IsInvoking());
  Step(10);
  // 0.1 s is three frames of 1/30 s. Ten frames were stepped, so a single entry also shows that
  // the call does not repeat.
  EXPECT_EQ(frames, (std::vector<int64_t>{3}));
  EXPECT_FALSE(runner.IsInvoking("Fire"));
  EXPECT_FALSE(runner.IsInvoking());
}

TEST_F(RoutineTest, InvokeRepeatingAndCancelByName) {
  Runner& runner = MakeRunner();
  std::vector<int64_t> tickFrames, otherFrames;
  runner.InvokeRepeating("Tick", 0.1f, 0.2f,
                         [&] { tickFrames.push_back(engine.time().frameCount()); });
  runner.InvokeRepeating("Other", 0.1f, 0.2f,
                         [&] { otherFrames.push_back(engine.time().frameCount()); });
  Step(15);
  // The first call comes after 0.1 s, three frames, and the next ones 0.2 s, six frames, apart: 3,
  // 9, 15.
  EXPECT_EQ(tickFrames, (std::vector<int64_t>{3, 9, 15}));
  runner.CancelInvoke("Tick");
  EXPECT_FALSE(runner.IsInvoking("Tick"));
  EXPECT_TRUE(runner.IsInvoking("Other"));
  Step(6);
  EXPECT_EQ(tickFrames.size(), 3u);
  // Cancelling "Tick" leaves "Other" on its rhythm, and its fourth call falls in frame 15 + 6 =
  // 21.
  EXPECT_EQ(otherFrames.size(), 4u);
  // Without a name this cancels all calls of the component. "Other" would be due again in frame
  // 27, well within the next twelve steps.
  runner.CancelInvoke();
  Step(12);
  EXPECT_EQ(otherFrames.size(), 4u);
}

TEST_F(RoutineTest, DelayedCallsStandStillAtTimeScaleZero) {
  Runner& runner = MakeRunner();
  int fired = 0;
  runner.Invoke("Fire", 0.1f, [&] { ++fired; });
  engine.time().SetTimeScale(0);
  Step(60);
  EXPECT_EQ(fired, 0);
  engine.time().SetTimeScale(1);
  // The sixty frames at scale 0 took nothing off the delay, so all three of its frames are still
  // needed.
  Step(3);
  EXPECT_EQ(fired, 1);
}

TEST_F(RoutineTest, DelayedCallsOfADestroyedOwnerAreDropped) {
  Runner& doomed = MakeRunner("doomed");
  Runner& kept = MakeRunner("kept");
  int doomedCalls = 0, keptCalls = 0;
  // A delay of 0 means the next frame, and the interval is one frame, so two steps give two calls.
  doomed.InvokeRepeating("Tick", 0, 1.0f / 30, [&] { ++doomedCalls; });
  kept.Invoke("Fire", 0.1f, [&] { ++keptCalls; });
  Step(2);
  EXPECT_EQ(doomedCalls, 2);
  engine.Destroy(doomed.gameObject());
  Step(5);
  EXPECT_EQ(doomedCalls, 3);  // the frame of the deferred destroy still ran it
  // This call is due in frame 3, the same frame in which the other owner is destroyed, and must
  // not be lost with it.
  EXPECT_EQ(keptCalls, 1);
  EXPECT_FALSE(kept.IsInvoking());
}

TEST_F(RoutineTest, CallAddedFromACallRunsInALaterPass) {
  Runner& runner = MakeRunner();
  std::vector<int64_t> frames;
  runner.Invoke("First", 0, [&] {
    frames.push_back(engine.time().frameCount());
    // Even with a delay of 0 the new call is not run in the pass that added it: "First" runs in
    // frame 1 and "Second" in frame 2. Otherwise a call that kept adding itself could hold up the
    // frame for ever.
    runner.Invoke("Second", 0, [&] { frames.push_back(engine.time().frameCount()); });
  });
  Step(3);
  EXPECT_EQ(frames, (std::vector<int64_t>{1, 2}));
}

}  // namespace
}  // namespace ink::test
