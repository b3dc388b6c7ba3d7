// The level clock: running at the engine's frame step, frozen while a drawing level waits for
// its physics, gravity scaled with it, the change event raised on changes only, and the freeze
// a drawing mode's level load starts with.

#include <gtest/gtest.h>

#include "platform/data/reflect.h"
#include "tests/game/flow/flow_fixture.h"

namespace inkpaw::test {

// Sits on the test levels' roots: what the clock read while the level was being built.
class FlowTest_ClockProbe : public ink::Component {
  INK_COMPONENT(FlowTest_ClockProbe, ink::Component)

 public:
  // Static, so the reading outlives the probe and the level it sits on, and a test can look at it
  // after the load. A value of -1 means that no probe has woken yet, since the clock itself is
  // expected to read 0 or 1.
  static inline float seenScale = -1;
  static inline float seenStep = -1;
  void Awake() override {
    seenScale = QW_LevelDeltaTime::timeScale_st;
    seenStep = QW_LevelDeltaTime::deltaTime_st;
  }
};
INK_REFLECT(FlowTest_ClockProbe) {}

namespace {

class LevelClockTest : public FlowTest {
 protected:
  // The base goes first because `physics` is valid only once the engine is open. Gravity is read
  // before a frame has run, so it is the unscaled vector that later checks compare with.
  void SetUp() override {
    FlowTest::SetUp();
    QW_LevelDeltaTime::OnTimeScaleChanged_Static.Subscribe([this] { ++changes; });
    gravity = physics->gravity();
  }
  // Null when the current level is a plain one, so a caller must have a drawing level loaded
  // before using the result.
  QW_LevelWithDraw* DrawLevel() const {
    return dynamic_cast<QW_LevelWithDraw*>(levels->level.get());
  }
  QW_Mode* Mode(const std::string& name) const { return Get<QW_Mode>("Modes/" + name); }
  // Loads level `number` of the drawing mode.
  void Mode2Level(int number) {
    // The number has to be chosen before the state change, because entering LoadLevel builds
    // whichever level the mode currently points to.
    Mode("Draw")->SetCurrentLevel(number);
    mc->SetState(State::LoadLevel);
  }
  int changes = 0;
  ink::Vector2 gravity{};
};

TEST_F(LevelClockTest, WithoutADrawingLevelItRunsAtTheFrameStepAndAnnouncesOnlyTheFirstFrame) {
  EXPECT_EQ(clock->basicGravity2D, gravity) << "captured when created";
  Frame();
  EXPECT_EQ(changes, 1) << "the first frame always announces (from -1)";
  EXPECT_EQ(QW_LevelDeltaTime::timeScale_st, 1);
  EXPECT_FLOAT_EQ(QW_LevelDeltaTime::deltaTime_st, static_cast<float>(kStep));
  EXPECT_EQ(clock->deltaTime, QW_LevelDeltaTime::deltaTime_st);
  StartMode(0);
  Frame(3);
  EXPECT_EQ(changes, 1);
  EXPECT_FLOAT_EQ(QW_LevelDeltaTime::deltaTime_st, static_cast<float>(kStep));
  EXPECT_EQ(physics->gravity(), gravity);
}

TEST_F(LevelClockTest, ADrawingLevelFreezesTheClockAndGravityUntilItsPhysicsStart) {
  Frame();
  StartMode(1);
  // Drops the first frame's announcement from the count, so the 1 expected below belongs to the
  // freeze alone.
  changes = 0;
  Frame();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(QW_LevelDeltaTime::timeScale_st, 0);
  EXPECT_EQ(QW_LevelDeltaTime::deltaTime_st, 0);
  EXPECT_EQ(physics->gravity(), ink::Vector2(0, 0));
  EXPECT_EQ(clock->gravity3D, ink::Vector3(0, 0, 0));
  Frame(3);
  EXPECT_EQ(changes, 1) << "no event while nothing changes";

  DrawLevel()->SetEnablePhysics(true);
  Frame();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(QW_LevelDeltaTime::timeScale_st, 1);
  EXPECT_EQ(physics->gravity(), gravity) << "restored exactly";
  EXPECT_EQ(clock->gravity3D, clock->basicGravity3D);
}

TEST_F(LevelClockTest, APlainLevelAfterAFrozenDrawingLevelStartsTheClock) {
  StartMode(1);
  Frame();
  ASSERT_EQ(QW_LevelDeltaTime::timeScale_st, 0);
  changes = 0;
  Mode2Level(2);
  Frame();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(QW_LevelDeltaTime::timeScale_st, 1);
}

// Here `timeScale_st` goes 1, 0, 1 while the event count stays at 0. An announcement therefore
// depends on the scale last announced, which is still 1, and not on what the static values held in
// between.
TEST_F(LevelClockTest, SetTimeScale0StopsTheValuesUntilTheNextFrameWithoutAnEvent) {
  Frame();
  changes = 0;
  ASSERT_TRUE(ink::CallMethod(*clock, "SetTimeScale_0"));
  EXPECT_EQ(QW_LevelDeltaTime::timeScale_st, 0);
  EXPECT_EQ(QW_LevelDeltaTime::deltaTime_st, 0);
  EXPECT_EQ(clock->timeScale, 0);
  EXPECT_EQ(physics->gravity(), gravity) << "gravity is left alone";
  Frame();
  EXPECT_EQ(QW_LevelDeltaTime::timeScale_st, 1);
  EXPECT_FLOAT_EQ(QW_LevelDeltaTime::deltaTime_st, static_cast<float>(kStep));
  EXPECT_EQ(changes, 0);
}

TEST_F(LevelClockTest, LoadingInTheDrawingModeStopsTheClockBeforeTheLevelIsBuilt) {
  Frame();
  ASSERT_EQ(QW_LevelDeltaTime::timeScale_st, 1);
  Mode("Draw")->SetCurrentLevel(2);  // a plain level: only the mode freezes it
  StartMode(1);
  EXPECT_EQ(FlowTest_ClockProbe::seenScale, 0);
  EXPECT_EQ(FlowTest_ClockProbe::seenStep, 0);
  // The 1 was counted in the first frame of the test, so the stop during loading added nothing to
  // it.
  EXPECT_EQ(changes, 1) << "stopped without an event";

  // Level 2 is plain, so this frame sets the clock running again. Without it the probe in the next
  // load would still read the 0 left by the drawing mode.
  Frame();
  Mode("Puzzle")->SetCurrentLevel(2);
  StartMode(0);
  EXPECT_EQ(FlowTest_ClockProbe::seenScale, 1) << "other modes leave the clock running";
  EXPECT_FLOAT_EQ(FlowTest_ClockProbe::seenStep, static_cast<float>(kStep));
}

}  // namespace
}  // namespace inkpaw::test
