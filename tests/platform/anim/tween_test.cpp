/*
 * Checks tweens frame by frame: their factor, the value they write to a transform, tint or fill,
 * and the calls at their end. Most tests start from Slide, a move from x = 0 to 3 whose two kinds
 * of end call are counted apart, so with 30 frames to the second x grows by 0.1 a frame. Others
 * use the static Begin functions, which set up and start a tween in one call, or build one through
 * reflection as data would. A tween that reaches its end switches itself off, so enabled() tells
 * whether it is still running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "tests/platform/anim/anim_fixture.h"

namespace ink::test {
namespace {

// The target of calls bound in data.
class TwCounter : public Component {
  INK_COMPONENT(TwCounter, Component)

 public:
  void Hit() { ++hits; }
  int hits = 0;
};

// A callback entry holds the type and method as text, so both must be reflected for the entry to
// reach Hit.
INK_REFLECT(TwCounter) {
  type.Method("Hit", &TwCounter::Hit);
}

class TweenTest : public AnimTest {
 protected:
  // A 1 s scaled-time position tween from x = 0 to x = 3, counting its end calls.
  TweenPosition& Slide(TweenStyle style = TweenStyle::Once, float duration = 1) {
    // Adds a new component per call and ties it to the shared counters, so a test should call this
    // once if it reads them.
    auto& tween = box.AddComponent<TweenPosition>();
    tween.from = Vector3(0, 0, 0);
    tween.to = Vector3(3, 0, 0);
    tween.duration = duration;
    tween.style = style;
    // The default is real time; these tests want the game clock, which can be scaled.
    tween.ignoreTimeScale = false;
    // The end is announced in two ways, the `onFinished` callback list, which also takes entries
    // from data, and the `finished` event. Separate counters show that both are called.
    tween.onFinished.AddListener([this] { ++listenerCalls; });
    tween.finished.Subscribe([this] { ++eventCalls; });
    return tween;
  }
  float x() const { return box.transform().localPosition().x; }

  GameObject& box = engine.CreateObject("Box");
  int listenerCalls = 0;
  int eventCalls = 0;
};

TEST_F(TweenTest, OnceEndsExactlyAtToAndCallsBackOnce) {
  auto& counter = box.AddComponent<TwCounter>();
  auto& tween = Slide();
  tween.onFinished.AddEntry(CallbackEntry{Ref<GameObject>(&box), "TwCounter", "Hit", {}});

  Step(29);
  EXPECT_LT(x(), 3);
  EXPECT_TRUE(tween.enabled());
  EXPECT_EQ(listenerCalls, 0);

  Step();
  // An exact comparison: the last frame must land on `to` itself, without the rounding left over
  // from adding up 30 steps.
  EXPECT_EQ(x(), 3);
  EXPECT_EQ(tween.tweenFactor(), 1);
  EXPECT_FALSE(tween.enabled());
  EXPECT_EQ(counter.hits, 1);
  EXPECT_EQ(listenerCalls, 1);
  EXPECT_EQ(eventCalls, 1);

  Step(30);
  EXPECT_EQ(x(), 3);
  // One call for each of the three receivers, and none added by the 30 frames after the end.
  EXPECT_EQ(listenerCalls + eventCalls + counter.hits, 3);
}

TEST_F(TweenTest, LoopAndPingPongValuesAtKnownTimes) {
  enum Heading { kAtAnEnd, kForward, kBack };  // the heading is not checked at an end
  struct Case {
    TweenStyle style;
    float duration;
    int frames;
    float factor;
    Heading heading;
  };
  // One 1/30 s frame of a 0.01 s tween covers 3.33 durations. Loop keeps the fraction, 1/3.
  // PingPong has gone there, back and there, and is a third of the way back: 2/3, heading back.
  // After two frames it is 6.67 durations, three full round trips and 2/3 forward.
  const Case cases[] = {
      {TweenStyle::Loop, 1, 15, 0.5f, kForward},
      {TweenStyle::Loop, 1, 30, 0, kForward},
      {TweenStyle::Loop, 1, 45, 0.5f, kForward},
      {TweenStyle::PingPong, 1, 15, 0.5f, kForward},
      {TweenStyle::PingPong, 1, 30, 1, kAtAnEnd},
      {TweenStyle::PingPong, 1, 45, 0.5f, kBack},
      {TweenStyle::PingPong, 1, 60, 0, kAtAnEnd},
      {TweenStyle::PingPong, 1, 75, 0.5f, kForward},
      // Much shorter than a frame: the factor goes round several times in one step.
      {TweenStyle::Loop, 0.01f, 1, 1.0f / 3, kForward},
      {TweenStyle::PingPong, 0.01f, 1, 2.0f / 3, kBack},
      {TweenStyle::PingPong, 0.01f, 2, 2.0f / 3, kForward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EnumName(c.style)) + " " + std::to_string(c.duration) + " s, " +
                 std::to_string(c.frames) + " frames");
    // A new engine per case, so no tween or clock carries over from the one before.
    Engine fresh;
    GameObject& o = fresh.CreateObject("Box");
    auto& tween = o.AddComponent<TweenPosition>();
    tween.to = Vector3(3, 0, 0);
    tween.duration = c.duration;
    tween.style = c.style;
    int ends = 0;
    tween.finished.Subscribe([&] { ++ends; });
    for (int i = 0; i < c.frames; ++i) fresh.Step(kStep);
    EXPECT_NEAR(tween.tweenFactor(), c.factor, 1e-4);
    // `from` is left at its default, so this also relies on that being 0.
    EXPECT_NEAR(o.transform().localPosition().x, 3 * c.factor, 3e-4);
    if (c.heading != kAtAnEnd) {
      EXPECT_EQ(tween.playingForward(), c.heading == kForward);
    }
    EXPECT_TRUE(tween.enabled());
    // Repeating styles have no end: they stay on and never make the end calls, however often they
    // turn.
    EXPECT_EQ(ends, 0);
  }
}

TEST_F(TweenTest, RealTimeTweensRunWhileTheGameIsPaused) {
  auto& scaled = Slide();
  GameObject& other = engine.CreateObject("Other");
  auto& real = other.AddComponent<TweenScale>();
  real.from = Vector3(0);
  real.to = Vector3(1);
  EXPECT_TRUE(real.ignoreTimeScale);  // the default: windows animate over a paused game

  engine.time().SetTimeScale(0);
  Step(15);
  // The duration is not set here, so half way after 15 frames also fixes the default at 1 s.
  EXPECT_NEAR(real.tweenFactor(), 0.5f, 1e-5);
  EXPECT_NEAR(other.transform().localScale().y, 0.5f, 1e-5);
  EXPECT_EQ(scaled.tweenFactor(), 0);
  EXPECT_EQ(x(), 0);
}

TEST_F(TweenTest, ReverseToggleAndResetToBeginning) {
  auto& tween = Slide();
  Step(15);
  tween.PlayReverse();
  Step(14);
  // From 0.5 back by 14/30 leaves a factor of 1/30, which is x = 0.1; reversing does not start
  // over from `to`.
  EXPECT_NEAR(x(), 3.0f / 30, 1e-4);
  Step();
  EXPECT_EQ(x(), 0);
  EXPECT_FALSE(tween.enabled());
  EXPECT_EQ(listenerCalls, 1);  // a reverse run ends at `from` with the same calls

  // Reset goes to the start of the current direction at once: `to` when reversed.
  tween.ResetToBeginning();
  EXPECT_EQ(x(), 3);
  EXPECT_EQ(tween.tweenFactor(), 1);

  // Toggle turns round from where the tween is, and starts forward from 0.
  tween.Toggle();
  EXPECT_TRUE(tween.playingForward());
  Step(15);
  EXPECT_EQ(tween.tweenFactor(), 1);  // it was already at the end: it ends at once
  EXPECT_EQ(listenerCalls, 2);
  tween.PlayReverse();
  Step(15);
  tween.Toggle();
  EXPECT_TRUE(tween.playingForward());
  EXPECT_TRUE(tween.enabled());
  Step(15);
  // 15 frames back and 15 forward again: a turn in mid-run takes as long to undo as it took to
  // make, and only the finish adds a call.
  EXPECT_EQ(x(), 3);
  EXPECT_EQ(listenerCalls, 3);

  tween.PlayForward();
  tween.ResetToBeginning();
  EXPECT_EQ(x(), 0);
  // The tween had finished and was off, so it takes the two calls above to run it again over its
  // full 30 frames.
  Step(30);
  EXPECT_EQ(x(), 3);
  EXPECT_EQ(listenerCalls, 4);
}

TEST_F(TweenTest, DelayHoldsTheStartAndAppliesAgainAfterReset) {
  auto& tween = Slide();
  tween.delay = 0.5f;
  // Moved away from `from`, so that holding the start shows up as the tween writing 0 over this 9.
  box.transform().SetLocalPosition(Vector3(9, 0, 0));
  Step(14);
  EXPECT_EQ(x(), 0);  // held at `from` while waiting
  // Of the 30 frames so far, 15 were the delay; the other 15 bring the tween half way.
  Step(16);
  EXPECT_NEAR(x(), 1.5f, 1e-4);

  tween.ResetToBeginning();
  Step(14);
  EXPECT_EQ(x(), 0);
  Step(16);
  EXPECT_NEAR(x(), 1.5f, 1e-4);
  Step(15);
  EXPECT_EQ(x(), 3);
}

TEST_F(TweenTest, DisablingPausesWhereItIs) {
  auto& tween = Slide();
  Step(15);
  tween.SetEnabled(false);
  Step(30);
  EXPECT_NEAR(x(), 1.5f, 1e-4);
  EXPECT_EQ(listenerCalls, 0);

  tween.SetEnabled(true);
  // Frames spent switched off are not caught up on: 15 before and 15 after make up the full
  // second.
  Step(14);
  EXPECT_LT(x(), 3);
  Step();
  EXPECT_EQ(x(), 3);
  EXPECT_EQ(listenerCalls, 1);
}

TEST_F(TweenTest, RotationMixesTheAnglesAsGivenSoAFullTurnSpins) {
  auto& spin = box.AddComponent<TweenRotation>();
  // As orientations, 0 and 360 degrees are the same, so a shortest-path blend would not move at
  // all. Mixing the angles gives 30 degrees a frame over 12 frames.
  spin.to = Vector3(0, 0, 360);
  spin.duration = 0.4f;  // a quarter turn every 3 frames
  const Vector3 expectedRight[] = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
  for (const Vector3& right : expectedRight) {
    Step(3);
    Vector3 r = box.transform().right();
    EXPECT_NEAR(r.x, right.x, 1e-4);
    EXPECT_NEAR(r.y, right.y, 1e-4);
  }
  EXPECT_FALSE(spin.enabled());
}

TEST_F(TweenTest, MethodAndCurveShapeTheValue) {
  auto& tween = Slide();
  tween.method = TweenMethod::EaseIn;
  Step(15);
  float eased = x();
  EXPECT_GT(eased, 0);
  EXPECT_LT(eased, 1.5f);  // slow start: behind the linear half way

  // A curve may overshoot `to`, for a bounce.
  tween.method = TweenMethod::Linear;
  tween.animationCurve = Curve({{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}});
  // Puts the running tween back to its start, so the next 15 frames reach the curve's key at 0.5.
  // Its 1.2 gives x = 3.6, which shows the mix is not clamped at `to`.
  tween.SetTweenFactor(0);
  Step(15);
  EXPECT_NEAR(x(), 3.6f, 1e-3);
  Step(15);
  EXPECT_EQ(x(), 3);
}

TEST_F(TweenTest, TintAndFillTweensDriveTheirTargets) {
  auto& tint = box.AddComponent<AnTint>(Color(1, 0, 0, 1));
  auto& fill = box.AddComponent<AnFill>();

  TweenAlpha::Begin(box, 0.5f, 0).ignoreTimeScale = false;
  Step(8);
  EXPECT_GT(tint.color.a, 0);
  EXPECT_LT(tint.color.a, 1);
  Step(7);
  EXPECT_EQ(tint.color, Color(1, 0, 0, 0));  // only the alpha moved

  // The alpha tween has run its 15 frames by now, so it no longer writes to the same tint.
  TweenColor::Begin(box, 0.5f, Color(0, 0, 1, 1));
  TweenFill::Begin(box, 0.5f, 0.75f);
  Step(15);
  EXPECT_EQ(tint.color, Color(0, 0, 1, 1));
  EXPECT_EQ(fill.amount, 0.75f);
}

TEST_F(TweenTest, ATweenWithNothingToDriveWarnsOnce) {
  LogCapture log;
  GameObject& bare = engine.CreateObject("Bare");
  TweenAlpha::Begin(bare, 0.5f, 0);
  Step(30);
  // The tween is active for 15 frames, any of which could have repeated the warning.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "TweenAlpha on 'Bare' has nothing to drive: no component with a tint "
                           "(a renderer or a widget)"));
}

TEST_F(TweenTest, BeginReusesTheTweenStartsFromTheCurrentValueAndDropsOldHandlers) {
  box.transform().SetLocalScale(Vector3(2));
  auto& first = TweenScale::Begin(box, 1, Vector3(4));
  int firstCalls = 0;
  first.finished.Subscribe([&] { ++firstCalls; });
  Step(15);
  EXPECT_NEAR(box.transform().localScale().x, 3, 1e-4);

  // Begins in mid-run: the same component is set up anew and goes from the current 3 to 1, without
  // a jump back to 2 or on to 4.
  auto& second = TweenScale::Begin(box, 0.5f, Vector3(1));
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(box.GetComponents<TweenScale>().size(), 1u);
  EXPECT_EQ(second.from.x, box.transform().localScale().x);
  int secondCalls = 0;
  second.finished.Subscribe([&] { ++secondCalls; });
  Step(15);
  EXPECT_EQ(box.transform().localScale(), Vector3(1));
  // The first run never reached its end, so its handler must not hear of the second one's,
  // although both used the same component.
  EXPECT_EQ(firstCalls, 0);
  EXPECT_EQ(secondCalls, 1);

  // No time: the end shows at once, and the end calls come with the next update.
  auto& now = TweenPosition::Begin(box, 0, Vector3(5, 6, 0));
  int nowCalls = 0;
  // Subscribing after Begin still works for a zero duration because the end calls wait for the
  // next update.
  now.finished.Subscribe([&] { ++nowCalls; });
  EXPECT_EQ(box.transform().localPosition(), Vector3(5, 6, 0));
  Step();
  EXPECT_EQ(nowCalls, 1);
  EXPECT_FALSE(now.enabled());
}

TEST_F(TweenTest, AFinishedHandlerCanPlayTheTweenAgain) {
  auto& tween = Slide();
  tween.finished.Subscribe([&] {
    // Only the forward end turns it round. Without this test the handler would start the tween
    // again at the reverse end too, and it would not stop.
    if (tween.playingForward()) tween.PlayReverse();
  });
  Step(30);
  // Still on, so switching off at the end must not undo a restart made by a handler during the end
  // calls.
  EXPECT_TRUE(tween.enabled());
  Step(30);
  EXPECT_EQ(x(), 0);
  EXPECT_FALSE(tween.enabled());
  EXPECT_EQ(eventCalls, 2);
}

TEST_F(TweenTest, TweensAreSetUpAndPlayedFromData) {
  Component* c = AddComponent(box, "TweenScale");
  ASSERT_NE(c, nullptr);
  // Switched off so that Play, called by name further down, has to turn it on.
  c->SetEnabled(false);
  EXPECT_TRUE(SetField(*c, "from", Json::array({0, 0, 0})));
  EXPECT_TRUE(SetField(*c, "to", Json::array({2, 2, 2})));
  EXPECT_TRUE(SetField(*c, "style", "PingPong"));
  EXPECT_TRUE(SetField(*c, "method", "EaseOut"));
  EXPECT_TRUE(SetField(*c, "ignoreTimeScale", false));
  EXPECT_TRUE(SetField(*c, "duration", 0.5));
  auto* tween = dynamic_cast<TweenScale*>(c);
  ASSERT_NE(tween, nullptr);
  EXPECT_EQ(tween->style, TweenStyle::PingPong);
  EXPECT_EQ(tween->method, TweenMethod::EaseOut);

  EXPECT_TRUE(CallMethod(*c, "Play", true));
  EXPECT_TRUE(c->enabled());
  Step(15);
  // 15 frames are the whole 0.5 s, and easing does not change the value at the end, so EaseOut
  // needs no allowance here.
  EXPECT_NEAR(tween->tweenFactor(), 1, 1e-5);
  EXPECT_NEAR(box.transform().localScale().x, 2, 1e-4);
}

}  // namespace
}  // namespace ink::test
