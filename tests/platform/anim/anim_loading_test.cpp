/*
 * Loads controllers and clips from JSON test data and checks both what is built from them and what
 * is logged. The fixture points the engine's resources at tests/data and builds a hero with a
 * tinted child and an event receiver, which the first test animates from start to finish. The
 * other tests read broken files and compare the messages in order, then check what survived.
 * Errors come out on two paths: faults in single entries go to the log, while a file that yields
 * nothing returns null with a reason in `error`.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "tests/platform/anim/anim_fixture.h"

namespace ink::test {
namespace {

using Names = std::vector<std::string>;

// The fixtures in tests/data/anim: anim/Hero (a controller with Idle, Jump and Walk) and its
// clips, and broken files under anim/Broken.
class AnimLoadingTest : public AnimTest {
 protected:
  AnimLoadingTest() {
    // Needs the EngineData system, which the AnimTest constructor has already added by the time
    // this body runs.
    EngineData::Of(engine).SetResources(std::make_unique<Resources>(INK_SOURCE_DIR "/tests/data"));
    body.AddComponent<AnTint>();
  }
  Resources& resources() { return ResourcesOf(engine); }
  std::vector<std::string> StateNames(const AnimatorController& c) {
    std::vector<std::string> out;
    for (const AnimState& s : c.states) out.push_back(s.name);
    return out;
  }

  // Declaration order matters: `body` takes `&hero` as its parent and `steps` is added to the
  // hero, so the hero must be initialised first.
  GameObject& hero = engine.CreateObject("Hero");
  GameObject& body = engine.CreateObject("Body", &hero);
  AnSteps& steps = hero.AddComponent<AnSteps>();
};

TEST_F(AnimLoadingTest, AControllerAndItsClipsFromDataDriveTheHero) {
  LogCapture log;
  Component* c = AddComponent(hero, "Animator");
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(SetField(*c, "controller", "anim/Hero"));
  auto& animator = static_cast<Animator&>(*c);
  ASSERT_NE(animator.controller, nullptr);
  EXPECT_EQ(animator.controller->path, "anim/Hero");

  Step();
  EXPECT_TRUE(animator.IsInState("Idle"));  // the default state, not the first one
  animator.SetTrigger("Jump");
  // The first of these 8 frames takes the transition and enters the jump at time 0; the other 7
  // advance it by 7/30 = 0.2333 s.
  Step(8);  // 0.23 s into the jump
  EXPECT_TRUE(animator.IsInState("Jump"));
  EXPECT_NEAR(body.transform().localPosition().y, 0.9333f, 1e-3);
  EXPECT_NEAR(body.GetComponent<AnTint>()->color.a, 0.5333f, 1e-3);
  EXPECT_EQ(steps.calls, Names{});
  Step(14);
  EXPECT_TRUE(animator.IsInState("Idle"));
  // The event at the very end of the jump is called before the exit-time transition leaves it.
  EXPECT_EQ(steps.calls, (Names{"Footstep 1", "Land"}));

  animator.SetFloat("Speed", 1);
  Step();
  EXPECT_TRUE(animator.IsInState("Walk"));
  // The frame that entered Walk added no time, so 15 frames are 0.5 s, doubled by the state's
  // speed to 1 s of clip.
  Step(15);  // a state at speed 2 plays its 1 s clip in 0.5 s
  EXPECT_NEAR(animator.normalizedTime(), 1, 1e-5);
  // An empty log also shows that the clips' paths and events all found their targets on the hero.
  EXPECT_EQ(log.Texts(), Names{});
}

TEST_F(AnimLoadingTest, BadEntriesOfAControllerAreReportedAndLeftOut) {
  LogCapture log;
  auto c = resources().Load<AnimatorController>("anim/Broken/Mixed");
  ASSERT_NE(c, nullptr);
  const std::string file = "anim/Broken/Mixed.controller.json: ";
  // The expected order shows two passes: parameters and state names come first, then transitions,
  // clips and speeds, so a transition may name a state further down the file. The indices are
  // positions in the file, not in what is left: "/states/3" ends up as `states[1]`.
  EXPECT_EQ(log.Texts(),
            (Names{
                file + "/parameters/1: a second parameter named \"Jump\" (left out)",
                file + "/parameters/2/type: unknown parameter type \"number\" (known: trigger, "
                       "bool, int, float)",
                file + "/parameters/3/colour: unknown key \"colour\" (known: name, type, default)",
                file + "/states/1/name: a second state named \"Idle\" (left out)",
                file + "/states/2: a state needs a \"name\"",
                file + "/states/0/transitions/1/to: no state named \"Fly\"",
                file + "/states/0/transitions/2/conditions/0: mode \"greater\" does not apply to "
                       "trigger \"Jump\"",
                file + "/states/0/transitions/3/conditions/0: no parameter named \"Speed\"",
                file + "/states/0/transitions/4: a transition needs \"conditions\", an "
                       "\"exitTime\" or both",
                file + "/states/3/clip: animation clip \"anim/Hero/Nothing\" not found",
                file + "/states/3/speed: expected a number, found \"fast\"",
                file + "/defaultState: no state named \"Sleep\"; the first state is the default",
            }));

  // What is left is sound: a key typo alone does not drop its parameter.
  EXPECT_EQ(StateNames(*c), (Names{"Idle", "Jump"}));
  // The size is asserted, not just expected, so a wrong count ends the test before an index runs
  // past the end.
  ASSERT_EQ(c->parameters.size(), 2u);
  EXPECT_EQ(c->parameters[1].name, "Hurt");
  // Transitions 1 to 4 each have a fault and are dropped whole; the good one at index 0 stays.
  ASSERT_EQ(c->states[0].transitions.size(), 1u);
  EXPECT_EQ(c->states[0].transitions[0].to, "Jump");
  // A missing clip or a bad speed does not cost the state its place: the path is emptied and the
  // speed falls back to 1.
  EXPECT_EQ(c->states[1].clipPath, "");
  EXPECT_EQ(c->states[1].speed, 1);
  EXPECT_EQ(c->defaultStateIndex(), 0);
}

TEST_F(AnimLoadingTest, BadPartsOfAClipAreReportedAndLeftOut) {
  LogCapture log;
  auto clip = resources().Load<AnimationClip>("anim/Broken/BadParts");
  ASSERT_NE(clip, nullptr);
  const std::string file = "anim/Broken/BadParts.anim.json: ";
  // Events are checked while loading, against the reflected component types and not against an
  // object, so a wrong method, argument type or component name shows up before anything plays.
  // This relies on AnSteps being reflected.
  EXPECT_EQ(log.Texts(),
            (Names{
                file + "/channels/0/property: unknown property \"localPosition.w\" (known: " +
                    AnimPropertyNames() + ")",
                file + "/channels/1/curve: expected a curve [[time, value], [time, value, in, "
                       "out], ...], found 3",
                file + "/channels/2: a channel needs a \"property\"",
                file + "/channels/3/ease: unknown key \"ease\" (known: path, property, curve)",
                file + "/channels/4/curve: a curve needs at least one key",
                file + "/events/0: no component type has a method \"Dance\"",
                file + "/events/1: AnSteps.Footstep takes an int, not a string",
                file + "/events/2: unknown component type \"NoSuchType\"",
                file + "/events/3: an event needs a \"time\"",
                file + "/length: a clip's length is 0 or more, not -1",
                file + "/loop: expected true or false, found \"yes\"",
            }));

  ASSERT_EQ(clip->channels.size(), 1u);
  EXPECT_EQ(clip->channels[0].property, AnimProperty::ScaleY);
  ASSERT_EQ(clip->events.size(), 1u);
  EXPECT_EQ(clip->events[0].time, 0.7f);
  EXPECT_EQ(clip->length, 1);  // without a good length: the last key
  // The value "yes" is not taken for true; a bad flag leaves the clip not looping.
  EXPECT_FALSE(clip->loop);
}

TEST_F(AnimLoadingTest, FilesThatCannotBeReadDoNotLoadAndSayWhy) {
  LogCapture log;
  std::string error;
  EXPECT_EQ(resources().Load<AnimatorController>("anim/Broken/NoStates", &error), nullptr);
  // The caller gets the short verdict in `error`, while the log holds the detail of which part was
  // wrong.
  EXPECT_EQ(error, "anim/Broken/NoStates.controller.json: no state could be read");
  EXPECT_EQ(log.Texts(), (Names{"anim/Broken/NoStates.controller.json: /states: expected an "
                                "array of states, found an empty array"}));

  EXPECT_EQ(resources().Load<AnimationClip>("anim/Broken/Syntax", &error), nullptr);
  // Compares only the start, up to the position, so the wording of the parser's own explanation is
  // free to differ.
  EXPECT_TRUE(error.starts_with("anim/Broken/Syntax.anim.json: line 3, column 56: syntax error"))
      << error;
  EXPECT_EQ(resources().Load<AnimationClip>("anim/Hero/Nothing", &error), nullptr);
  EXPECT_EQ(error, "animation clip \"anim/Hero/Nothing\" not found");
}

TEST_F(AnimLoadingTest, AnAnimatorWhoseClipIsBrokenSaysSoOnceAndGoesOn) {
  auto controller = resources().Load<AnimatorController>("anim/Broken/UsesBrokenClip");
  ASSERT_NE(controller, nullptr);  // the clip file is there; only reading it fails
  // Capturing starts after the load, so the single line counted below comes from the animator and
  // not from reading the controller.
  LogCapture log;
  auto& animator = hero.AddComponent<Animator>();
  animator.SetController(controller);
  // Three frames, so that a message repeated per frame would be counted more than once.
  Step(3);
  EXPECT_TRUE(animator.IsInState("Broken"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(log.lines()[0].text.starts_with(
      "Animator on 'Hero': state \"Broken\" of controller \"anim/Broken/UsesBrokenClip\" has no "
      "clip: anim/Broken/Syntax.anim.json: line 3, column 56: syntax error"))
      << log.lines()[0].text;
}

}  // namespace
}  // namespace ink::test
