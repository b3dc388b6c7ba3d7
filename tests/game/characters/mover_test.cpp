// The character mover: walking, turning back when stuck, turn requests, the animation pause,
// the level clock and teleports.

#include "game/characters/mover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/characters/animator.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "tests/game/characters/character_fixture.h"

namespace inkpaw::test {
namespace {

using State = Characker_MoveState;

using Anim = QW_Animator_Anim;

class MoverTest : public CharacterTest {
 protected:
  QW_Animator& Animate(Walker& w) { return AddTriggerAnimator(w, false); }
};

TEST_F(MoverTest, WalksAtItsSpeedAndFacesItsWay) {
  Floor();
  Walker right = MakeWalker("Right", {-2, 0}, State::MoveRight);
  Walker left = MakeWalker("Left", {2, 0}, State::MoveLeft);
  Frame();
  EXPECT_NEAR(right.yaw(), 271, 1e-3);  // -89, read back in [0, 360)
  EXPECT_NEAR(left.yaw(), 89, 1e-3);
  Frame(30);
  // Set to the walking speed each frame; the floor's friction takes a little during the step.
  EXPECT_NEAR(right.rb->velocity().x, right.mover->moveSpeed, 0.1);
  EXPECT_NEAR(left.rb->velocity().x, -left.mover->moveSpeed, 0.1);
  EXPECT_NEAR(right.x(), -1, 0.1);  // about one second at one unit a second
  EXPECT_NEAR(left.x(), 1, 0.1);
  EXPECT_EQ(right.mover->state, State::MoveRight);
  EXPECT_EQ(right.mover->dontMove_CurFrames, 0);
}

TEST_F(MoverTest, TurnsBackAfterATenthOfASecondAgainstAWall) {
  Floor();
  Block("Wall", {1.2f, 0.5f}, {0.4f, 1});
  Walker w = MakeWalker("Walker", {0, 0}, State::MoveRight);
  // Walk until pressed against the wall: the last frame with progress.
  float lastX = w.x();
  int sinceProgress = 0;
  int frames = 0;
  while (w.mover->state == State::MoveRight && frames++ < 120) {
    Frame();
    if (w.x() > lastX + 1e-6f) {
      lastX = w.x();
      sinceProgress = 0;
    } else {
      ++sinceProgress;
    }
  }
  ASSERT_EQ(w.mover->state, State::RotateLeft);
  EXPECT_NEAR(w.x(), 1.0f - kWidth / 2, 0.05);
  // 0.1 s of level time at 1/30 s a frame is three frames, or four with rounding.
  EXPECT_GE(sinceProgress, 3);
  EXPECT_LE(sinceProgress, 4);
  EXPECT_EQ(w.mover->dontMove_CurFrames, 0);
  EXPECT_EQ(w.mover->dontMove_Timer, 0);
  // The turn plays, then it walks back left.
  FramesUntil([&] { return w.mover->state != State::RotateLeft; });
  EXPECT_EQ(w.mover->state, State::MoveLeft);
  EXPECT_NEAR(w.yaw(), 89, 1e-3);
  Frame(10);
  EXPECT_LT(w.x(), lastX - 0.2f);
}

TEST_F(MoverTest, StandsStillAndNeverTurnsWhileTheClockIsFrozen) {
  Floor();
  Block("Wall", {1.2f, 0.5f}, {0.4f, 1});
  Walker pressed = MakeWalker("Pressed", {0.79f, 0}, State::MoveRight);
  Walker airborne = MakeWalker("Airborne", {-1, 2}, State::MoveLeft);
  Frame();
  airborne.rb->SetVelocity({-3, -2});
  FreezeClock();
  Frame();
  ink::Vector3 pressedAt = pressed.root->transform().position();
  ink::Vector3 airAt = airborne.root->transform().position();
  const float stuckFor = pressed.mover->dontMove_Timer;
  Frame(60);
  EXPECT_EQ(pressed.mover->state, State::MoveRight);
  EXPECT_EQ(airborne.mover->state, State::MoveLeft);
  EXPECT_EQ(pressed.mover->dontMove_Timer, stuckFor);      // level time does not pass
  EXPECT_EQ(airborne.rb->velocity(), ink::Vector2(0, 0));  // vertically too
  EXPECT_NEAR(glm::distance(airborne.root->transform().position(), airAt), 0, 1e-4);
  EXPECT_NEAR(glm::distance(pressed.root->transform().position(), pressedAt), 0, 1e-4);
  // Once the clock runs the pressed walker turns back.
  RunClock();
  FramesUntil([&] { return pressed.mover->state != State::MoveRight; }, 10);
  EXPECT_EQ(pressed.mover->state, State::RotateLeft);
}

TEST_F(MoverTest, SideMoveNeverSlowsAFasterBody) {
  Walker w = MakeWalker("Walker", {0, 0});
  struct Case {
    float bodyX, speedX, expectX;
  };
  for (Case c : {Case{3, 1, 3}, Case{-2, 1, 1}, Case{0.5f, 1, 1}, Case{-3, -1, -3}, Case{2, -1, -1},
                 Case{-0.5f, -1, -1}, Case{0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "body " << c.bodyX << " speed " << c.speedX);
    w.rb->SetVelocity({c.bodyX, -1.5f});
    w.mover->SideMove(c.speedX);
    EXPECT_FLOAT_EQ(w.rb->velocity().x, c.expectX);
    EXPECT_FLOAT_EQ(w.rb->velocity().y, -1.5f);
  }
  FreezeClock();
  w.rb->SetVelocity({3, -1.5f});
  w.mover->SideMove(1);
  EXPECT_EQ(w.rb->velocity(), ink::Vector2(0, 0));
}

TEST_F(MoverTest, TurnRequests) {
  // Each case: the start state and facing, the request, the state right after the call.
  struct Case {
    const char* what;
    State start;
    float yaw;
    State request;
    State after;
  };
  const Case cases[] = {
      {"already facing left, turn left: walks at once", State::Stay, 89, State::RotateLeft,
       State::MoveLeft},
      {"facing right, turn left: turns", State::Stay, -89, State::RotateLeft, State::RotateLeft},
      {"walking left, turn left: nothing", State::MoveLeft, 89, State::RotateLeft, State::MoveLeft},
      {"walking right, turn right: nothing", State::MoveRight, -89, State::RotateRight,
       State::MoveRight},
      {"turning left, turn right: nothing", State::RotateLeft, -89, State::RotateRight,
       State::RotateLeft},
      {"walking right, turn left: turns", State::MoveRight, -89, State::RotateLeft,
       State::RotateLeft},
      {"inactive is final", State::InActive, 89, State::MoveLeft, State::InActive},
      {"paused: no walking", State::WaitAnimation, 89, State::MoveLeft, State::WaitAnimation},
      {"paused: death", State::WaitAnimation, 89, State::InActive, State::InActive},
      {"paused: its end", State::WaitAnimation, 89, State::UnWait, State::UnWait},
      {"after the pause a turn", State::UnWait, -89, State::RotateLeft, State::RotateLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Walker w = MakeWalker("Walker", {0, 0});
    w.model->transform().SetLocalEulerAngles({0, c.yaw, 0});
    w.mover->state = c.start;
    w.mover->SetState(c.request);
    EXPECT_EQ(w.mover->state, c.after);
    engine->DestroyImmediate(*w.root);
  }
}

TEST_F(MoverTest, ATurnRequestResetsTheDynamicSpeedEvenWhenRefused) {
  Walker w = MakeWalker("Walker", {0, 0});
  w.mover->isEnableDynamicSpeed = true;
  w.mover->state = State::MoveLeft;
  w.mover->curDynamicSpeed = 1.7f;
  w.mover->SetState(State::RotateLeft);
  EXPECT_EQ(w.mover->state, State::MoveLeft);
  EXPECT_EQ(w.mover->curDynamicSpeed, w.mover->moveSpeed);
}

TEST_F(MoverTest, DynamicSpeedRisesWhileHeldBackWithinItsBounds) {
  Floor();
  Block("Wall", {0.6f, 0.5f}, {0.4f, 1});
  Walker w = MakeWalker("Walker", {0.19f, 0}, State::MoveRight);
  w.mover->isEnableDynamicSpeed = true;
  w.mover->minVelocityX = 0.1f;
  w.mover->maxMultiplierSpeed = 2;
  w.mover->dynamicSpeedChangePlus = 3;
  w.mover->dynamicSpeedChangeMinus = 3;
  w.mover->dontMoveTime = 100;  // stays pressed against the wall
  Frame(60);
  EXPECT_EQ(w.mover->state, State::MoveRight);
  EXPECT_FLOAT_EQ(w.mover->curDynamicSpeed, 2);  // clamped at moveSpeed x maxMultiplierSpeed
  engine->DestroyImmediate(*engine->Find("Wall"));
  Frame(30);
  EXPECT_FLOAT_EQ(w.mover->curDynamicSpeed, 1);  // free again: back down to moveSpeed
}

TEST_F(MoverTest, APauseHoldsTheStateAndThenRestoresIt) {
  Floor();
  Walker w = MakeWalker("Walker", {0, 0}, State::MoveRight);
  Frame();
  w.mover->WaitAnimation(1.2f);
  EXPECT_EQ(w.mover->state, State::WaitAnimation);
  w.mover->SetState(State::RotateLeft);
  w.mover->SetState(State::Stay);
  EXPECT_EQ(w.mover->state, State::WaitAnimation);
  float x = w.x();
  Frame(30);
  EXPECT_EQ(w.mover->state, State::WaitAnimation);
  EXPECT_LT(w.x() - x, 0.3f);  // no walking, only sliding to a stop
  Frame(10);
  EXPECT_EQ(w.mover->state, State::MoveRight);

  // Death during a pause is final: the end of the pause changes nothing.
  w.mover->WaitAnimation(0.5f);
  w.mover->SetState(State::InActive);
  Frame(30);
  EXPECT_EQ(w.mover->state, State::InActive);
}

TEST_F(MoverTest, ATeleportIsNeitherProgressNorBeingStuck) {
  Floor();
  Walker w = MakeWalker("Walker", {0, 0}, State::MoveRight);
  Frame(10);
  // Carried back to the left, as a teleport does, and told so.
  w.root->transform().SetPosition({-2, 0, 0});
  w.mover->OnTeleported();
  EXPECT_FLOAT_EQ(w.mover->oldPosX, -2);
  Frame(10);
  EXPECT_EQ(w.mover->state, State::MoveRight);
  EXPECT_EQ(w.mover->dontMove_CurFrames, 0);
  EXPECT_GT(w.x(), -2);
}

TEST_F(MoverTest, LogsEveryStateChangeWhenAsked) {
  Walker w = MakeWalker("Walker", {0, 0}, State::MoveRight);
  w.mover->isDebugLog = true;
  ink::LogCapture log;
  w.mover->SetState(State::Stay);
  w.mover->SetState(State::Stay);  // refused: no line
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "MoveRight ->Stay");
}

TEST_F(MoverTest, PlaysFallingOnceWhenItStartsToFallAndLandingOnceWhenItLands) {
  Floor();
  Walker w = MakeWalker("Walker", {0, 2});
  QW_Animator& animator = Animate(w);
  std::vector<Anim> played;  // each change of the requested animation
  for (int i = 0; i < 60; ++i) {
    Frame();
    if (played.empty() || played.back() != animator.curAnim) played.push_back(animator.curAnim);
  }
  EXPECT_EQ(played, (std::vector<Anim>{Anim::Idle, Anim::Falliing, Anim::Landing}));
  EXPECT_NEAR(w.root->transform().position().y, 0, 0.05);
}

TEST_F(MoverTest, AnimationsFreezeWhileTheClockIsFrozen) {
  Walker w = MakeWalker("Walker", {0, 0});
  QW_Animator& animator = Animate(w);
  ink::Animator& engineAnimator = *animator.anim;
  FreezeClock();
  EXPECT_EQ(engineAnimator.speed, 0);
  RunClock();
  EXPECT_EQ(engineAnimator.speed, 1);
  // A mover switched off no longer follows the clock; enabled again it takes it at once.
  w.mover->SetEnabled(false);
  FreezeClock();
  EXPECT_EQ(engineAnimator.speed, 1);
  w.mover->SetEnabled(true);
  EXPECT_EQ(engineAnimator.speed, 0);
}

}  // namespace
}  // namespace inkpaw::test
