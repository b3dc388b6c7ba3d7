// Particles: emission by rate and bursts, the playing and emitting states, time, and drawing.

#include <gtest/gtest.h>

#include "platform/render/particle_system.h"
#include "tests/platform/render/render_fixture.h"

namespace ink::test {
namespace {

// RenderTest gives these tests an engine, a display, a camera and Frame, which steps time by 1/30
// s a call.
class ParticleTest : public RenderTest {
 protected:
  // With no rate and no speed, particles come from a test's own bursts, rate or Emit and stay
  // where they are born. A lifetime of 10 s outlasts these short tests, so a count falls only
  // where a test shortens it or clears.
  ParticleSystem& System(const std::string& name = "sparks", GameObject* parent = nullptr) {
    GameObject& o = engine->CreateObject(name, parent);
    auto& p = o.AddComponent<ParticleSystem>();
    p.rateOverTime = 0;
    p.startLifetime = 10;
    p.startSpeed = 0;
    return p;
  }
};

TEST_F(ParticleTest, BurstsAndTheRateEmitOnTheirSchedule) {
  ParticleSystem& p = System();
  p.bursts = {{0, 5}, {0.5f, 3, 2, 0.2f}};  // 5 at once; 3 at 0.5 s and again at 0.7 s
  Frame();
  EXPECT_TRUE(p.isPlaying()) << "plays from its first frame";
  EXPECT_EQ(p.particleCount(), 5);
  Frame(15);  // to 0.53 s
  EXPECT_EQ(p.particleCount(), 8);
  // Frames add up: 1 + 15 + 6 = 22 frames, or 0.73 s, just past the second cycle at 0.5 + 0.2 s.
  // So 5 + 3 + 3 = 11.
  Frame(6);  // to 0.73 s
  EXPECT_EQ(p.particleCount(), 11);

  ParticleSystem& steady = System("steady");
  steady.rateOverTime = 30;
  Frame(30);  // one second
  // One either way, since summing 1/30 s steps may put a particle on the next frame.
  EXPECT_NEAR(steady.particleCount(), 30, 1);
}

TEST_F(ParticleTest, ALoopingSystemFiresItsBurstsEveryCycle) {
  ParticleSystem& p = System();
  p.duration = 0.5f;
  p.bursts = {{0.1f, 2}};
  // The third cycle starts at 1.0 s and its burst is due at 1.1 s, so two bursts of 2 have fired.
  Frame(31);  // 1.03 s: bursts at 0.1, 0.6
  EXPECT_EQ(p.particleCount(), 4);
  EXPECT_TRUE(p.isEmitting());
}

TEST_F(ParticleTest, WithoutLoopingItStopsEmittingAfterOneCycleAndPlaysUntilTheLastDies) {
  ParticleSystem& p = System();
  p.looping = false;
  p.duration = 0.5f;
  p.rateOverTime = 20;
  p.startLifetime = 0.3f;
  Frame(16);  // 0.53 s
  EXPECT_FALSE(p.isEmitting());
  EXPECT_TRUE(p.isPlaying());
  EXPECT_GT(p.particleCount(), 0);
  // Emission ended at 0.5 s and a particle lives 0.3 s, so the last is gone by 0.8 s; this runs to
  // 26 frames, 0.87 s.
  Frame(10);
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticleTest, StopLeavesTheLivingParticlesUnlessClearing) {
  ParticleSystem& p = System();
  p.bursts = {{0, 4}};
  Frame();
  p.Stop();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_FALSE(p.isEmitting());
  Frame();
  EXPECT_EQ(p.particleCount(), 4);
  p.Play();
  Frame();
  // The 4 still alive plus 4 from the burst at time 0 of the new cycle.
  EXPECT_EQ(p.particleCount(), 8) << "playing again starts a new cycle";
  p.Stop(true, true);
  EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(ParticleTest, PlayAndStopReachChildrenWhenAsked) {
  ParticleSystem& parent = System("parent");
  // Off for both, so that the child can start only through its parent's Play.
  parent.playOnAwake = false;
  ParticleSystem& child = System("child", &parent.gameObject());
  child.playOnAwake = false;
  Frame();
  EXPECT_FALSE(child.isPlaying());
  parent.Play();
  EXPECT_TRUE(child.isPlaying());
  parent.Stop(false);
  EXPECT_FALSE(parent.isPlaying());
  EXPECT_TRUE(child.isPlaying());
  // The parent has already stopped, yet the call must still reach the child.
  parent.Stop();
  EXPECT_FALSE(child.isPlaying());
}

TEST_F(ParticleTest, SimulationRunsOnScaledTimeUnlessToldOtherwise) {
  ParticleSystem& scaled = System("scaled");
  scaled.gravityModifier = 1;
  scaled.bursts = {{0, 1}};
  ParticleSystem& real = System("real");
  real.useUnscaledTime = true;
  real.rateOverTime = 30;
  Frame();
  // The frame before this let the burst fire at normal speed, so there is a particle to freeze.
  engine->time().SetTimeScale(0);
  const int before = real.particleCount();
  const float y = scaled.bounds().center.y;
  Frame(10);
  EXPECT_EQ(scaled.bounds().center.y, y) << "frozen";
  EXPECT_GT(real.particleCount(), before);

  engine->time().SetTimeScale(1);
  Frame(30);  // a second of falling
  // Half of 9.81 times one second squared is about 4.9; the band allows for the error of moving in
  // 30 steps.
  EXPECT_LT(scaled.bounds().center.y, -4.5f);
  EXPECT_GT(scaled.bounds().center.y, -5.5f);
}

TEST_F(ParticleTest, NoMoreThanMaxParticles) {
  ParticleSystem& p = System();
  p.maxParticles = 7;
  p.Emit(20);
  EXPECT_EQ(p.particleCount(), 7);
}

TEST_F(ParticleTest, ParticlesDrawAsSoftDiscs) {
  ParticleSystem& p = System();
  p.startSize = 1;
  p.startColor = {1, 0, 0, 1};
  p.endTint = {1, 1, 1, 1};
  p.radius = 0;
  p.bursts = {{0, 1}};
  Frame();
  EXPECT_TRUE(ColorNear(PixelAt({0, 0, 0}), {1, 0, 0, 1}));
  // A disc of size 1 reaches 0.5 from its centre, so 0.45 is inside the rim and 0.7 is clear of
  // it. The particle has no green, so any green here comes from the background.
  const Color edge = PixelAt({0.45f, 0, 0});
  EXPECT_GT(edge.g, 0.05f) << "the rim fades into the background";
  EXPECT_TRUE(ColorNear(PixelAt({0.7f, 0, 0}), kBackground));
}

}  // namespace
}  // namespace ink::test
