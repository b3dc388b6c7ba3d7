// The animator front end: repeated requests, the Walk trigger of a turn, final animations and
// the dog's attack pause.

#include "game/characters/animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/characters/mover.h"
#include "platform/anim/animator.h"
#include "tests/game/characters/character_fixture.h"

namespace inkpaw::test {
namespace {

using Anim = QW_Animator_Anim;
using State = Characker_MoveState;

// Watches a request at two points: SetTriggers shows what PlayAnimation has set before the engine
// animator runs, and entered lists the states reached once a frame has used the triggers. Whether
// a test calls Frame between request and check therefore decides what it sees.
class AnimatorFrontTest : public CharacterTest {
 protected:
  // A walker with an engine animator that has one trigger and one state per animation, each
  // state reached from any other by its trigger ("Rotate" has none: it is never set).
  QW_Animator& Animate(Walker& w) {
    QW_Animator& animator = AddTriggerAnimator(w, true);
    // Both helpers work on the engine animator stored here, so a test follows one walker at a
    // time.
    engineAnimator = animator.anim.get();
    engineAnimator->onStateEntered.Subscribe(
        *w.root, [this](const std::string& state) { entered.push_back(state); });
    return animator;
  }

  // The triggers set now.
  std::vector<std::string> SetTriggers() const {
    std::vector<std::string> set;
    // Goes through the enum's names, so the result comes in table order, not in the order of the
    // requests.
    for (const auto& [name, value] : ink::EnumTableOf<Anim>().values())
      if (engineAnimator->GetBool(name)) set.push_back(name);
    return set;
  }

  ink::Animator* engineAnimator = nullptr;
  // Grows from the moment Animate subscribes; tests clear it after the first frames to drop the
  // states entered at the start.
  std::vector<std::string> entered;
};

TEST_F(AnimatorFrontTest, CountsTheAnimationsOnItsFirstFrame) {
  Walker w = MakeWalker("Walker", {0, 0});
  QW_Animator& animator = Animate(w);
  // The count is filled in by the first frame, not when the component is added.
  EXPECT_EQ(animator.countEnums, 0);
  Frame();
  EXPECT_EQ(animator.countEnums, 13);
}

TEST_F(AnimatorFrontTest, DropsARepeatedRequestAndATurnSetsTheWalkTrigger) {
  Floor();
  Walker w = MakeWalker("Walker", {0, 0});
  QW_Animator& animator = Animate(w);
  Frame();
  entered.clear();
  animator.PlayAnimation(Anim::Walk, false);
  // Uses up the first Walk trigger. Without this frame it would still be set, and the check after
  // the second request could not tell a dropped request from a repeated one.
  Frame();
  animator.PlayAnimation(Anim::Walk, false);
  EXPECT_TRUE(SetTriggers().empty()) << "the second Walk sets nothing";
  Frame();
  EXPECT_EQ(entered, (std::vector<std::string>{"Walk"}));

  animator.PlayAnimation(Anim::Rotate, false);
  EXPECT_EQ(animator.curAnim, Anim::Rotate);
  // A turn is remembered as Rotate in curAnim while the engine animator gets the Walk trigger, so
  // the two differ on purpose here.
  EXPECT_EQ(SetTriggers(), (std::vector<std::string>{"Walk"}));
  EXPECT_FALSE(animator.isCanMoveOrRotate());
}

TEST_F(AnimatorFrontTest, ANewRequestClearsTheTriggersLeftByEarlierOnes) {
  Walker w = MakeWalker("Walker", {0, 0});
  QW_Animator& animator = Animate(w);
  Frame();
  // Two requests before the engine animator looks: only the last one is left.
  animator.PlayAnimation(Anim::Falliing, false);
  // No frame runs in between, so the Falliing trigger is still waiting and has to be cleared by
  // this request itself.
  animator.PlayAnimation(Anim::Landing, false);
  EXPECT_EQ(SetTriggers(), (std::vector<std::string>{"Landing"}));
  animator.PlayAnimation(Anim::Idle, false);
  EXPECT_TRUE(animator.isCanMoveOrRotate());
  EXPECT_EQ(SetTriggers(), (std::vector<std::string>{"Idle"}));
}

TEST_F(AnimatorFrontTest, AFinalAnimationIsTheLastOneButLaterFinalRequestsStillStopTheMover) {
  Walker w = MakeWalker("Walker", {0, 0}, State::MoveRight);
  QW_Animator& animator = Animate(w);
  Frame();
  // The final flag takes effect within the call: the animator is closed and the mover stopped
  // before any frame runs.
  animator.PlayAnimation(Anim::Death, true);
  EXPECT_FALSE(animator.isAnimatorActive);
  EXPECT_EQ(w.mover->state, State::InActive);
  // Lets the Death state be entered before the list is cleared, so anything recorded later would
  // come from the refused requests.
  Frame();
  entered.clear();

  animator.PlayAnimation(Anim::Loving, false);
  animator.PlayAnimation(Anim::MoveHome_FromLeft, true);
  Frame(3);
  EXPECT_EQ(animator.curAnim, Anim::Death);
  EXPECT_TRUE(entered.empty());
  EXPECT_EQ(w.mover->state, State::InActive);
}

TEST_F(AnimatorFrontTest, WithoutAnEngineAnimatorOnlyTheMoverStops) {
  Walker w = MakeWalker("Walker", {0, 0}, State::MoveRight);
  // Added by hand with only the mover linked, so anim stays unset.
  QW_Animator& animator = w.root->AddComponent<QW_Animator>();
  animator.mover = w.mover;
  Frame();
  // Not final and with nothing to play it on, the request changes neither curAnim nor the mover.
  animator.PlayAnimation(Anim::Walk, false);
  EXPECT_EQ(animator.curAnim, Anim::None);
  EXPECT_EQ(w.mover->state, State::MoveRight);
  animator.PlayAnimation(Anim::Death, true);
  EXPECT_EQ(w.mover->state, State::InActive);
  EXPECT_TRUE(animator.isAnimatorActive) << "nothing played, so nothing final yet";
}

TEST_F(AnimatorFrontTest, AnAttackHoldsTheMoverForOnePointTwoSecondsThenItWalksOn) {
  Floor();
  Walker dog = MakeWalker("Dog", {0, 0}, State::MoveRight);
  QW_Animator& animator = Animate(dog);
  Frame();
  animator.PlayAnimation(Anim::Attack, false);
  EXPECT_EQ(dog.mover->state, State::WaitAnimation);
  const float x = dog.x();
  // The pause lasts 36 frames at 30 frames a second: frame 35 is still inside it, and the two
  // frames below reach 37, just past its end.
  Frame(35);  // 1.17 s
  EXPECT_EQ(dog.mover->state, State::WaitAnimation);
  EXPECT_EQ(animator.curAnim, Anim::Attack);
  Frame(2);
  EXPECT_EQ(dog.mover->state, State::MoveRight);
  // The end of the pause restores the walking direction and also requests Walk.
  EXPECT_EQ(animator.curAnim, Anim::Walk);
  Frame(10);
  EXPECT_GT(dog.x(), x + 0.1f);
}

TEST_F(AnimatorFrontTest, DeathDuringTheAttackPauseEndsIt) {
  Walker dog = MakeWalker("Dog", {0, 0}, State::MoveLeft);
  QW_Animator& animator = Animate(dog);
  Frame();
  animator.PlayAnimation(Anim::Attack, false);
  Frame(5);
  animator.PlayAnimation(Anim::Death, true);
  // 5 + 40 = 45 frames go well past the 36 of the pause, so a pause still running would have set
  // the dead dog walking again.
  Frame(40);
  EXPECT_EQ(dog.mover->state, State::InActive);
  EXPECT_EQ(animator.curAnim, Anim::Death);
}

}  // namespace
}  // namespace inkpaw::test
