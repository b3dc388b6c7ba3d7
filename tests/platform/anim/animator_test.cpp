/*
 * Drives Animator with controllers and clips built in code, so that timing can be checked to the
 * frame. Each test hands a controller to Animate, which adds an Animator to the hero and records
 * the states it enters, then steps the engine and reads back the state, the pose, the event calls
 * or the log. At 1/30 s a frame, the 0.5 s jump takes 15 frames. Play and SetController enter a
 * state at once, while a transition is taken during a step, and the frame that takes it adds no
 * time to the new state.
 */
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "tests/platform/anim/anim_fixture.h"

namespace ink::test {
namespace {

using Names = std::vector<std::string>;

// Hero/Body/Arm, with a tint on the arm and a receiver of clip events on the hero. The
// controller: Idle (looping, body at rest) -> Jump on the "Jump" trigger; Jump (0.5 s, the body
// rises to 2) -> Idle when its clip ends.
class AnimatorTest : public AnimTest {
 protected:
  AnimatorTest() {
    auto idle = std::make_shared<AnimationClip>();
    idle->name = "Idle";
    idle->length = 1;
    idle->loop = true;
    // Keyed although it never moves: this channel is what puts the body back at 0 after a jump.
    idle->AddChannel("Body", AnimProperty::PositionY, Curve::Constant(0));
    auto jump = std::make_shared<AnimationClip>();
    jump->name = "Jump";
    jump->length = 0.5f;
    // Rises 4 units a second, so y is 0.8 after 0.2 s.
    jump->AddChannel("Body", AnimProperty::PositionY, Curve::Linear(0, 0, 0.5f, 2));

    controller->name = "Hero";
    controller->AddTrigger("Jump");
    // The target is given by name, so "Jump" can be mentioned before its state is added on the
    // next line.
    controller->AddState("Idle", idle).AddTransition("Jump").When("Jump");
    controller->AddState("Jump", jump).AddTransition("Idle").AtExitTime();
  }

  Animator& Animate(std::shared_ptr<const AnimatorController> c) {
    auto& animator = hero.AddComponent<Animator>();
    // Must come before SetController, which enters the default state at once; subscribed later,
    // `entered` would lack its first "Idle".
    animator.onStateEntered.Subscribe([this](std::string state) { entered.push_back(state); });
    animator.SetController(std::move(c));
    return animator;
  }
  Animator& Animate() { return Animate(controller); }
  float bodyY() const { return body.transform().localPosition().y; }

  GameObject& hero = engine.CreateObject("Hero");
  GameObject& body = engine.CreateObject("Body", &hero);
  GameObject& arm = engine.CreateObject("Arm", &body);
  std::shared_ptr<AnimatorController> controller = std::make_shared<AnimatorController>();
  Names entered;
};

TEST_F(AnimatorTest, ATriggerSwitchesStateOnceAndIsReset) {
  auto& animator = Animate();
  EXPECT_TRUE(animator.IsInState("Idle"));  // the default state, entered when the controller is set
  Step();
  animator.SetTrigger("Jump");
  EXPECT_TRUE(animator.GetBool("Jump"));
  Step();
  EXPECT_TRUE(animator.IsInState("Jump"));
  EXPECT_FALSE(animator.GetBool("Jump"));
  EXPECT_EQ(entered, (Names{"Idle", "Jump"}));

  // A trigger no transition takes stays set until it is used or reset.
  animator.SetTrigger("Jump");
  animator.ResetTrigger("Jump");
  // The jump ends in frame 15, and a trigger still set would start another in frame 16. So 16 is
  // the smallest count that shows the reset worked.
  Step(16);
  EXPECT_TRUE(animator.IsInState("Idle"));

  animator.Play("Jump");
  animator.SetTrigger("Jump");
  // Jump has no transition on the trigger, so it stays set through the clip. Frame 15 only goes
  // back to Idle; the waiting trigger is taken in the next frame, as one step does not chain the
  // two transitions.
  Step(15);
  EXPECT_TRUE(animator.IsInState("Idle"));
  Step();
  EXPECT_TRUE(animator.IsInState("Jump"));
  EXPECT_EQ(entered, (Names{"Idle", "Jump", "Idle", "Jump", "Idle", "Jump"}));
}

TEST_F(AnimatorTest, AStateWithAnExitTimeMovesOnWhenItsClipEnds) {
  auto& animator = Animate();
  animator.Play("Jump");
  Step(6);
  EXPECT_NEAR(animator.normalizedTime(), 0.4f, 1e-5);
  EXPECT_NEAR(bodyY(), 0.8f, 1e-4);
  // 14 frames in all, or 0.467 s: the last frame before the end at 0.5 s.
  Step(8);
  EXPECT_TRUE(animator.IsInState("Jump"));
  Step();
  EXPECT_TRUE(animator.IsInState("Idle"));
  // Exactly 0, not near 2: the frame that leaves Jump already writes the pose of Idle.
  EXPECT_EQ(bodyY(), 0);
  EXPECT_EQ(entered, (Names{"Idle", "Jump", "Idle"}));
}

TEST_F(AnimatorTest, SpeedZeroOrAStoppedClockFreezesIt) {
  auto& animator = Animate();
  animator.Play("Jump");
  Step(3);
  float y = bodyY();
  float t = animator.normalizedTime();
  animator.speed = 0;
  // Many more frames than the jump has left, so any leak of time would end it. The comparisons are
  // exact because nothing may move at all.
  Step(30);
  EXPECT_EQ(bodyY(), y);
  EXPECT_EQ(animator.normalizedTime(), t);
  EXPECT_TRUE(animator.IsInState("Jump"));

  animator.speed = 1;
  engine.time().SetTimeScale(0);
  Step(30);
  EXPECT_EQ(animator.normalizedTime(), t);

  // On real time it runs over a paused game.
  animator.updateMode = AnimatorUpdateMode::UnscaledTime;
  // The 3 frames before the freeze and these 12 make the 15 of the whole jump, so the frozen
  // frames counted for nothing.
  Step(12);
  EXPECT_TRUE(animator.IsInState("Idle"));
}

TEST_F(AnimatorTest, AClipMovesChildrenByPathAndColoursThroughTheirTint) {
  auto& tint = arm.AddComponent<AnTint>(Color(1, 0.5f, 0, 1));
  GameObject& dust = engine.CreateObject("Dust", &body);
  // Starts inactive, so the path lookup has to find inactive children for the clip to turn this
  // one on.
  dust.SetActive(false);
  // The clip keys only the arm's x, so this y of 7 shows whether writing one axis disturbs the
  // others.
  arm.transform().SetLocalPosition(Vector3(0, 7, 0));

  auto wave = std::make_shared<AnimationClip>();
  wave->name = "Wave";
  wave->length = 1;
  wave->AddChannel("Body/Arm", AnimProperty::PositionX, Curve::Linear(0, 0, 1, 4));
  wave->AddChannel("Body/Arm", AnimProperty::ColorA, Curve::Linear(0, 1, 1, 0));
  wave->AddChannel("Body/Arm", AnimProperty::ScaleY, Curve::Linear(0, 1, 1, 3));
  wave->AddChannel("Body", AnimProperty::EulerZ, Curve::Linear(0, 0, 1, 90));
  // On between the keys is not possible for a flag: at 14 frames (0.467 s) a smooth blend would be
  // close to 1, yet the object must stay off until the key at 0.5 s.
  wave->AddChannel("Body/Dust", AnimProperty::Active, Curve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}}));
  wave->AddChannel("Nowhere", AnimProperty::PositionX, Curve::Constant(1));
  auto waving = std::make_shared<AnimatorController>();
  waving->AddState("Wave", wave);

  LogCapture log;
  auto& animator = Animate(waving);
  Step(14);
  EXPECT_FALSE(dust.activeSelf());  // a flag steps at its keys, it does not blend
  // Frame 15 is 0.5 s, half way through the clip: x = 4 / 2, alpha = 1 - 0.5, y scale = 1 + 2 / 2
  // and angle = 90 / 2.
  Step();

  const Transform& a = arm.transform();
  EXPECT_NEAR(a.localPosition().x, 2, 1e-4);
  EXPECT_EQ(a.localPosition().y, 7);  // channels the clip does not key stay as they are
  EXPECT_NEAR(a.localScale().y, 2, 1e-4);
  EXPECT_EQ(a.localScale().x, 1);
  EXPECT_NEAR(tint.color.a, 0.5f, 1e-4);
  EXPECT_EQ(tint.color.g, 0.5f);
  EXPECT_NEAR(body.transform().localEulerAngles().z, 45, 1e-3);
  EXPECT_TRUE(dust.activeSelf());

  animator.Play("Wave");
  Step(30);
  EXPECT_NEAR(a.localPosition().x, 4, 1e-4);  // a clip that does not loop holds its last pose
  // The path that leads nowhere is reported once, even though Play is called again, and the other
  // channels run regardless.
  EXPECT_EQ(log.Texts(), (Names{"Animator on 'Hero': clip \"Wave\" animates \"Nowhere\", which "
                                "'Hero' does not have"}));
}

TEST_F(AnimatorTest, ClipEventsCallMethodsByNameEachTimeRound) {
  auto& steps = hero.AddComponent<AnSteps>();
  auto walk = std::make_shared<AnimationClip>();
  walk->name = "Walk";
  walk->length = 0.5f;
  walk->loop = true;
  // Added before the event at time 0, yet called after it: calls follow the time in the clip, not
  // the order of adding. The last argument names the component type to call; the events below
  // leave it out.
  walk->AddEvent(0.25f, "Footstep", 2, "AnSteps");
  walk->AddEvent(0, "Land");
  walk->AddEvent(0.3f, "Wave");
  auto walking = std::make_shared<AnimatorController>();
  walking->AddState("Walk", walk);

  LogCapture log;
  Animate(walking);
  Step(31);  // 1.03 s: twice round and a little
  // Land falls at 0, 0.5 and 1 s, Footstep at 0.25 and 0.75 s. The event at time 0 is called on
  // the first start as well as on each wrap.
  EXPECT_EQ(steps.calls, (Names{"Land", "Footstep 2", "Land", "Footstep 2", "Land"}));
  // "Wave" comes round at 0.3 and 0.8 s but is reported once.
  EXPECT_EQ(log.Texts(), (Names{"Animator on 'Hero': event \"Wave\" at 0.3 s of clip \"Walk\": "
                                "'Hero' has no component with that method"}));
}

TEST_F(AnimatorTest, ParametersConditionsAndAnyState) {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Mover";
  c->AddParameter("Speed", AnimParamType::Float);
  // The default of a bool is given as a number; 1 reads back as true.
  c->AddParameter("Grounded", AnimParamType::Bool, 1);
  c->AddTrigger("Die");
  auto& idle = c->AddState("Idle");
  idle.AddTransition("Walk").When("Speed", AnimConditionMode::Greater, 0.1f);
  idle.AddTransition("Fall").When("Grounded", AnimConditionMode::IfNot);
  auto& walk = c->AddState("Walk");
  walk.AddTransition("Idle").When("Speed", AnimConditionMode::Less, 0.1f);
  walk.AddTransition("Fall").When("Grounded", AnimConditionMode::IfNot);
  c->AddState("Fall");
  c->AddState("Dead");
  c->AddAnyStateTransition("Dead").When("Die");

  auto& animator = Animate(c);
  EXPECT_TRUE(animator.GetBool("Grounded"));
  animator.SetFloat("Speed", 1);
  Step();
  EXPECT_TRUE(animator.IsInState("Walk"));
  animator.SetFloat("Speed", 0);
  Step();
  EXPECT_TRUE(animator.IsInState("Idle"));
  animator.SetBool("Grounded", false);
  Step();
  EXPECT_TRUE(animator.IsInState("Fall"));
  animator.SetTrigger("Die");
  // Three steps, yet "Dead" is entered once: the trigger is used up by the first, so the any-state
  // transition does not enter its own target again.
  Step(3);
  EXPECT_EQ(entered, (Names{"Idle", "Walk", "Idle", "Fall", "Dead"}));
  EXPECT_EQ(animator.normalizedTime(), 1);  // a state without a clip is over at once

  LogCapture log;
  animator.SetTrigger("Nope");
  animator.SetTrigger("Nope");
  animator.SetInteger("Speed", 3);
  animator.Play("Nowhere");
  EXPECT_EQ(animator.GetFloat("Speed"), 0);
  EXPECT_TRUE(animator.IsInState("Dead"));
  // A repeated mistake is logged once. None of the refused calls changes anything: Speed keeps its
  // 0 and the state stays Dead.
  EXPECT_EQ(log.Texts(),
            (Names{"Animator on 'Hero': controller \"Mover\" has no parameter \"Nope\"",
                   "Animator on 'Hero': parameter \"Speed\" is a float, not an int",
                   "Animator on 'Hero': controller \"Mover\" has no state \"Nowhere\""}));
}

}  // namespace
}  // namespace ink::test
