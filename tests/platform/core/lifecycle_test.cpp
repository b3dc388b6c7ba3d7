// The order of the engine's life-cycle calls, activation and destruction.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "tests/platform/core/engine_fixture.h"

namespace ink::test {
namespace {

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, AwakeAndOnEnableAtOnceStartBeforeTheFirstUpdateOfTheNextFrame) {
  GameObject& a = engine.CreateObject("a");
  GameObject& b = engine.CreateObject("b");
  Record(a);
  Record(b);
  // Adding a component to an active object wakes it inside the call, so a's pair is complete
  // before b's begins.
  EXPECT_EQ(Take(), (CallLog{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));

  Step();
  // Each call is a pass over all components: every Start comes before the first Update, and every
  // Update before the first LateUpdate.
  EXPECT_EQ(Take(), (CallLog{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                             "b.LateUpdate"}));
  Step();
  EXPECT_EQ(Take(), (CallLog{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectMadeDuringUpdateWakesAtOnceAndStartsNextFrame) {
  Recorder& a = Record(engine.CreateObject("a"));
  a.on["Update"] = [&] {
    // The frame check limits this to one new object; without it each later Update of a would make
    // another b.
    if (engine.time().frameCount() == 1) Record(engine.CreateObject("b"));
  };
  Take();
  Step();
  // b has not started, so frame 1 gives it neither Update nor LateUpdate, although it is awake
  // before a's LateUpdate.
  EXPECT_EQ(Take(), (CallLog{"a.Start", "a.Update", "b.Awake", "b.OnEnable", "a.LateUpdate"}));
  Step();
  EXPECT_EQ(Take(), (CallLog{"b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, DeferredDestroyKeepsThisFramesCallsThenDisablesAndDestroys) {
  Recorder& a = Record(engine.CreateObject("a"));
  GameObject& b = engine.CreateObject("b");
  Recorder& rb = Record(b);
  Step();
  Take();

  // The plain references b and rb dangle once the frame ends, so the checks after the step go
  // through Ref handles.
  Ref<GameObject> bRef(&b);
  Ref<Recorder> rbRef(&rb);
  bool aliveInLateUpdate = false;
  a.on["Update"] = [&] { engine.Destroy(b); };
  // LateUpdate runs after the Destroy request but before it is carried out, so b must be alive and
  // already marked as pending.
  rb.on["LateUpdate"] = [&] { aliveInLateUpdate = bool(bRef) && bRef->destroyPending(); };
  Step();

  EXPECT_EQ(Take(), (CallLog{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "b.OnDisable",
                             "b.OnDestroy"}));
  EXPECT_TRUE(aliveInLateUpdate);
  EXPECT_FALSE(bRef);
  EXPECT_FALSE(rbRef);
  EXPECT_EQ(engine.roots().size(), 1u);
}

TEST_F(LifecycleTest, DestroyImmediateCallsOnDisableAndOnDestroyAtOnce) {
  GameObject& a = engine.CreateObject("a");
  Ref<Recorder> rec(&Record(a));
  Step();
  Take();

  engine.DestroyImmediate(a);
  EXPECT_EQ(Take(), (CallLog{"a.OnDisable", "a.OnDestroy"}));
  EXPECT_FALSE(rec);
  EXPECT_TRUE(engine.roots().empty());
  Step();
  EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
  GameObject& a = engine.CreateObject("a");
  Recorder& rec = Record(a);
  Step();
  Take();

  engine.Destroy(rec);
  EXPECT_EQ(a.GetComponent<Recorder>(), &rec);  // still there until the end of the frame
  Step();
  EXPECT_EQ(Take(), (CallLog{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(a.components().empty());
  EXPECT_TRUE(a.alive());
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsWholeTree) {
  GameObject& p = engine.CreateObject("p");
  GameObject& c = engine.CreateObject("c", &p);
  GameObject& g = engine.CreateObject("g", &c);
  // The handles are taken before the destroy, as p, c and g may not be touched after it.
  Ref<GameObject> cRef(&c), gRef(&g);
  Ref<Recorder> gRec(&Record(g));
  Record(p);
  Record(c);
  Step();
  Take();

  engine.Destroy(p);
  Step();
  CallLog log = Take();
  // The step also logs the Update and LateUpdate calls of all three, so just the last six lines
  // are compared. The whole tree is disabled before the first OnDestroy, parent before child,
  // although g's recorder was added first.
  CallLog tail(log.end() - 6, log.end());
  EXPECT_EQ(tail, (CallLog{"p.OnDisable", "c.OnDisable", "g.OnDisable", "p.OnDestroy",
                           "c.OnDestroy", "g.OnDestroy"}));
  EXPECT_FALSE(cRef);
  EXPECT_FALSE(gRef);
  EXPECT_FALSE(gRec);
  EXPECT_TRUE(engine.roots().empty());
}

TEST_F(LifecycleTest, DestroyAskedFromOnDestroyHappensInTheSamePass) {
  GameObject& a = engine.CreateObject("a");
  GameObject& b = engine.CreateObject("b");
  Ref<GameObject> bRef(&b);
  // This hook runs while the end-of-frame destroys are being carried out. The request for b must
  // join that pass, not wait for the next frame.
  Record(a).on["OnDestroy"] = [&] { engine.Destroy(b); };
  Record(b);
  Step();
  Take();

  engine.Destroy(a);
  Step();
  CallLog log = Take();
  CallLog tail(log.end() - 4, log.end());
  EXPECT_EQ(tail, (CallLog{"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
  EXPECT_FALSE(bRef);
}

TEST_F(LifecycleTest, ObjectMadeUnderADyingObjectGoesWithIt) {
  GameObject& p = engine.CreateObject("p");
  Ref<GameObject> late;
  // The new object joins p while p is being destroyed. It still wakes at once, and then has to get
  // its own OnDisable and OnDestroy before DestroyImmediate returns.
  Record(p).on["OnDestroy"] = [&] {
    GameObject& o = engine.CreateObject("late", &p);
    late = &o;
    Record(o);
  };
  engine.DestroyImmediate(p);
  EXPECT_EQ(Take(), (CallLog{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnDestroy", "late.Awake",
                             "late.OnEnable", "late.OnDisable", "late.OnDestroy"}));
  // assigned() shows that the hook did set the handle, so its emptiness comes from the destruction
  // and not from a hook that never ran.
  EXPECT_TRUE(late.assigned());
  EXPECT_FALSE(late);
}

TEST_F(LifecycleTest, DestroyWithADelayWaitsScaledSeconds) {
  GameObject& a = engine.CreateObject("a");
  Ref<GameObject> ref(&a);
  engine.Destroy(a, 0.1f);  // three frames of 1/30 s
  Step(2);
  EXPECT_TRUE(ref);
  Step();
  EXPECT_FALSE(ref);

  GameObject& frozen = engine.CreateObject("frozen");
  Ref<GameObject> frozenRef(&frozen);
  engine.Destroy(frozen, 0.1f);
  // The delay counts scaled time: thirty frames at scale 0 add nothing to it, so the full 0.1 s,
  // three frames, is still to come when the scale returns to 1.
  engine.time().SetTimeScale(0);
  Step(30);
  EXPECT_TRUE(frozenRef);
  engine.time().SetTimeScale(1);
  Step(3);
  EXPECT_FALSE(frozenRef);
}

TEST_F(LifecycleTest, ComponentsOfAnInactiveObjectSleepUntilItIsActivated) {
  GameObject& a = engine.CreateObject("a");
  // The object is switched off before the recorder is added; on an active object, adding it would
  // call Awake at once.
  a.SetActive(false);
  Recorder& rec = Record(a);
  Step(2);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(rec.awoken());

  a.SetActive(true);
  EXPECT_EQ(Take(), (CallLog{"a.Awake", "a.OnEnable"}));
  Step();
  EXPECT_EQ(Take(), (CallLog{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, OnDestroyOnlyForAwokenComponents) {
  GameObject& p = engine.CreateObject("p");
  p.SetActive(false);
  GameObject& c = engine.CreateObject("c", &p);  // active itself, asleep under p
  Record(c);
  EXPECT_TRUE(c.activeSelf());
  EXPECT_FALSE(c.activeInHierarchy());
  GameObject& slept = engine.CreateObject("slept");  // woke once, asleep now
  Record(slept);
  slept.SetActive(false);
  // Drops slept's Awake, OnEnable and OnDisable, so what follows comes from the destroys alone.
  Take();

  engine.Destroy(p);
  engine.Destroy(slept);
  Step();
  // c's recorder never got Awake and so gets no OnDestroy. The one on slept did, but it is already
  // disabled, so it gets OnDestroy without a second OnDisable.
  EXPECT_EQ(Take(), (CallLog{"slept.OnDestroy"}));
  EXPECT_TRUE(engine.roots().empty());
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesItsSubtree) {
  GameObject& p = engine.CreateObject("p");
  GameObject& c = engine.CreateObject("c", &p);
  Record(p);
  Record(c);
  Step();
  Take();

  p.SetActive(false);
  EXPECT_EQ(Take(), (CallLog{"p.OnDisable", "c.OnDisable"}));
  EXPECT_TRUE(c.activeSelf());
  EXPECT_FALSE(c.activeInHierarchy());
  Step();
  EXPECT_TRUE(Take().empty());

  c.SetActive(false);  // already asleep: no calls
  // c is now switched off by its own flag, so waking p passes it over until c itself is switched
  // on.
  p.SetActive(true);
  EXPECT_EQ(Take(), (CallLog{"p.OnEnable"}));
  EXPECT_FALSE(c.activeInHierarchy());
  c.SetActive(true);
  EXPECT_EQ(Take(), (CallLog{"c.OnEnable"}));
  Step();
  // There is no Start here: both components started in the first step, and sleeping does not reset
  // that.
  EXPECT_EQ(Take(), (CallLog{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, SwitchedBackOnFromOnDisableStaysConsistent) {
  GameObject& a = engine.CreateObject("a");
  Recorder& first = Record(a);
  Record(a);
  Step();
  Take();

  first.on["OnDisable"] = [&] {
    // Clearing the hooks keeps the second SetActive(false) below from switching the object on
    // again. The running hook survives the clear because Note calls a copy of it.
    first.on.clear();
    a.SetActive(true);
  };
  a.SetActive(false);
  // The object is back on before the second recorder is reached, so that one gets neither
  // OnDisable nor OnEnable. Both recorders log as "a", which leaves the number of lines to tell
  // them apart.
  EXPECT_EQ(Take(), (CallLog{"a.OnDisable", "a.OnEnable"}));
  EXPECT_TRUE(a.activeInHierarchy());
  a.SetActive(false);
  EXPECT_EQ(Take(), (CallLog{"a.OnDisable", "a.OnDisable"}));  // both were enabled
}

TEST_F(LifecycleTest, ComponentDisabledBeforeItsFirstFrameStartsOnceEnabled) {
  GameObject& a = engine.CreateObject("a");
  Recorder& rec = Record(a);
  // Adding the recorder has already enabled it, hence the OnEnable and OnDisable pair below. Start
  // is held back until a frame finds the component enabled.
  rec.SetEnabled(false);
  EXPECT_EQ(Take(), (CallLog{"a.Awake", "a.OnEnable", "a.OnDisable"}));
  Step(2);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(rec.started());

  rec.SetEnabled(true);
  Step();
  EXPECT_EQ(Take(), (CallLog{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));

  rec.SetEnabled(false);
  Step();
  EXPECT_EQ(Take(), (CallLog{"a.OnDisable"}));
  rec.SetEnabled(true);
  Step();
  EXPECT_EQ(Take(), (CallLog{"a.OnEnable", "a.Update", "a.LateUpdate"}));  // no second Start
}

TEST_F(LifecycleTest, DisabledInAwakeGetsNoOnEnableNorStart) {
  GameObject& b = engine.CreateObject("b");
  // With the object off, the hook can be set before Awake runs; on an active object Awake would be
  // over by the time AddComponent returned.
  b.SetActive(false);
  Recorder& rec = Record(b);
  rec.on["Awake"] = [&] { rec.SetEnabled(false); };
  b.SetActive(true);
  EXPECT_EQ(Take(), (CallLog{"b.Awake"}));
  Step();
  EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, AppCallsReachAwakeComponentsOfActiveObjects) {
  Record(engine.CreateObject("on"));
  GameObject& off = engine.CreateObject("off");  // woke, then went to sleep
  Record(off);
  off.SetActive(false);
  GameObject& never = engine.CreateObject("never");
  never.SetActive(false);
  Record(never);
  Step();
  Take();

  engine.Pause(true);
  engine.Pause(false);
  engine.Quit();
  // "off" is awake but its object is inactive, and "never" has not woken, so neither hears these
  // calls.
  EXPECT_EQ(Take(), (CallLog{"on.Pause", "on.Resume", "on.Quit"}));
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(LifecycleTest, StagedObjectWakesWhenMovedIntoTheScene) {
  GameObject& staged = engine.CreateStaged("piece");
  Record(staged);
  Step();
  EXPECT_TRUE(Take().empty());
  // A staged object is outside the scene: it is no root, and the step above did not wake its
  // component.
  EXPECT_TRUE(engine.roots().empty());

  GameObject& level = engine.CreateObject("level");
  staged.SetParent(&level);
  EXPECT_EQ(Take(), (CallLog{"piece.Awake", "piece.OnEnable"}));
  EXPECT_EQ(staged.Path(), "level/piece");
}

// A component that sets itself up from its placement (a physics body does) sees the placement
// the object ends up with, not an intermediate one.
TEST_F(LifecycleTest, WakingOnSetParentSeesTheKeptWorldPlacement) {
  GameObject& level = engine.CreateObject("level");
  level.transform().SetPosition({10, 0, 0});
  // With the level at x = 10 and scale 2, keeping world position (1, 2, 0) needs a local position
  // of (-4.5, 1, 0). If OnEnable ran before that was worked out, the old local values would read
  // as (12, 4, 0).
  level.transform().SetLocalScale(Vector3(2));

  GameObject& staged = engine.CreateStaged("piece");
  staged.transform().SetPosition({1, 2, 0});
  Recorder& rec = Record(staged);
  Vector3 seen{};
  // The position is read inside OnEnable, because a check after SetParent would miss a wrong value
  // that was corrected later.
  rec.on["OnEnable"] = [&] { seen = staged.transform().position(); };
  staged.SetParent(&level);

  EXPECT_NEAR(seen.x, 1, 1e-5);
  EXPECT_NEAR(seen.y, 2, 1e-5);
  EXPECT_NEAR(staged.transform().position().x, 1, 1e-5);
}

// Per-frame calls by class: none of its own, a private one, one inherited from such a base, and a
// class derived without INK_COMPONENT of its own.
class Quiet : public Component {
  INK_COMPONENT(Quiet, Component)

 public:
  explicit Quiet(CallLog& log) : log_(log) {}
  void Start() override { log_.push_back(name() + ".Start"); }

 protected:
  CallLog& log_;
};
class PrivateUpdate : public Quiet {
  INK_COMPONENT(PrivateUpdate, Quiet)

 public:
  using Quiet::Quiet;

 private:
  void Update() override { log_.push_back(name() + ".Update"); }
};
class InheritedUpdate : public PrivateUpdate {
  INK_COMPONENT(InheritedUpdate, PrivateUpdate)

 public:
  using PrivateUpdate::PrivateUpdate;
};
class UnlistedLateUpdate : public Quiet {
 public:
  using Quiet::Quiet;
  void LateUpdate() override { log_.push_back(name() + ".LateUpdate"); }
};

TEST_F(LifecycleTest, UpdatePassesCallTheClassesWithTheCallInCreationOrder) {
  GameObject& a = engine.CreateObject("a");
  GameObject& b = engine.CreateObject("b");
  GameObject& c = engine.CreateObject("c");
  EXPECT_EQ(a.AddComponent<Quiet>(calls).FrameHooks(), 0);
  EXPECT_EQ(b.AddComponent<PrivateUpdate>(calls).FrameHooks(), Component::kUpdateHook);
  // Without INK_COMPONENT of its own this class reports all hooks, not the 0 of its base Quiet, so
  // its LateUpdate is not missed. The passes it does not override reach the empty base calls.
  EXPECT_EQ(c.AddComponent<UnlistedLateUpdate>(calls).FrameHooks(), Component::kAllHooks);
  Record(a);
  Component& doomed = b.AddComponent<InheritedUpdate>(calls);
  EXPECT_EQ(doomed.FrameHooks(), Component::kUpdateHook);
  Take();
  Step();
  // The order is that of the AddComponent calls, not grouped by object: Quiet on a, PrivateUpdate
  // on b, UnlistedLateUpdate on c, Recorder on a, InheritedUpdate on b. Hence b.Update stands on
  // both sides of a.Update.
  EXPECT_EQ(Take(), (CallLog{"a.Start", "b.Start", "c.Start", "a.Start", "b.Start", "b.Update",
                             "a.Update", "b.Update", "c.LateUpdate", "a.LateUpdate"}));

  // A destroyed one leaves the passes; one added later comes last.
  engine.DestroyImmediate(doomed);
  b.AddComponent<InheritedUpdate>(calls);
  Record(c);
  // Drops the Awake and OnEnable lines of the new recorder on c.
  Take();
  Step();
  // The replacement on b takes its place after a's recorder, and c's recorder comes last in both
  // passes. Components that started in the first step are not started again.
  EXPECT_EQ(Take(), (CallLog{"b.Start", "c.Start", "b.Update", "a.Update", "b.Update", "c.Update",
                             "c.LateUpdate", "a.LateUpdate", "c.LateUpdate"}));
}

TEST(LifecycleTeardownTest, EngineTeardownDestroysEverythingAwake) {
  CallLog log;
  {
    // The log is declared outside this block because the engine's destructor still writes to it
    // through the recorder.
    Engine engine;
    engine.CreateObject("a").AddComponent<Recorder>(log);
    engine.Step(1.0 / 30);
    log.clear();
  }
  EXPECT_EQ(log, (CallLog{"a.OnDisable", "a.OnDestroy"}));
}

}  // namespace
}  // namespace ink::test
