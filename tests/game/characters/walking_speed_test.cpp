// Walking at moveSpeed: the mover's speed is world units per second, and a character on flat
// ground covers exactly that, whatever the speed, the friction of the ground or the shape of its
// feet. Friction still brakes what walking does not ask for: no climbing walls, no sliding.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/characters/character.h"
#include "game/characters/mover.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "tests/game/characters/character_fixture.h"

namespace inkpaw::test {
namespace {

using State = Characker_MoveState;

class WalkingSpeedTest : public CharacterTest {
 protected:
  // Units per second covered over `seconds` once walking (after a second to settle).
  static float Speed(const std::function<float()>& x, const std::function<void(int)>& frames,
                     double seconds) {
    frames(30);
    const float from = x();
    frames(static_cast<int>(seconds * 30 + 0.5));
    return std::fabs(x() - from) / static_cast<float>(seconds);
  }
};

TEST_F(WalkingSpeedTest, AWalkerOnFlatGroundCoversItsSpeed) {
  int lane = 0;
  for (const float speed : {0.2f, 0.5f, 0.8f, 1.8f}) {
    for (const float friction : {0.4f, 1.0f}) {
      SCOPED_TRACE(::testing::Message() << "speed " << speed << ", friction " << friction);
      // Each case walks on a ground of its own, far from the others.
      const float y = -20.0f * static_cast<float>(lane++);
      Block("Ground", {0, y - 0.5f}, {40, 1})
          .GetComponent<ink::BoxCollider2D>()
          ->sharedMaterial.friction = friction;
      Walker w = MakeWalker("Walker", {-15, y}, State::MoveRight);
      w.mover->moveSpeed = speed;
      w.collider->sharedMaterial.friction = friction;
      const float covered = Speed([&] { return w.x(); }, [&](int n) { Frame(n); }, 3);
      EXPECT_NEAR(covered, speed, speed * 0.01f);
      EXPECT_NEAR(w.rb->velocity().x, speed, 1e-3);
      w.mover->SetState(State::InActive);
    }
  }
}

// The shipped hero with its round feet, as the player sees it walk: 0.8 units a second.
TEST_F(WalkingSpeedTest, TheShippedHeroWalksAtItsSpeed) {
  Open(AssetsRoot());
  RunClock();
  Floor();
  ink::GameObject& hero = Spawn("Characters/Player");
  hero.transform().SetPosition({-4, 0, 0});
  QW_Mover* mover = hero.GetComponent<QW_Mover>();
  ASSERT_TRUE(mover);
  mover->SetState(State::MoveRight);
  EXPECT_FLOAT_EQ(mover->moveSpeed, 0.8f);
  const float covered =
      Speed([&] { return hero.transform().position().x; }, [&](int n) { Frame(n); }, 104.0 / 30);
  EXPECT_NEAR(covered, 0.8f, 0.008f);
}

// What walking does not ask for, friction still holds: a walker pressed against a wall does not
// climb it, and one that stops on a slope stays where it stopped.
TEST_F(WalkingSpeedTest, FrictionStillHoldsWhatWalkingDoesNotMove) {
  Floor();
  Block("Wall", {1.2f, 1}, {0.4f, 2});
  Walker w = MakeWalker("Walker", {0.6f, 0}, State::MoveRight);
  w.mover->dontMoveTime = 100;  // keeps pushing instead of turning back
  w.mover->dontMoveFrames = 100000;
  Frame(30);
  float highest = w.rb->position().y;
  for (int i = 0; i < 60; ++i) {
    Frame();
    highest = std::max(highest, w.rb->position().y);
  }
  EXPECT_NEAR(w.x(), 1.0f - kWidth / 2, 0.02);
  EXPECT_LT(highest, 0.02f) << "the walker climbed the wall";

  ink::GameObject& slope = Block("Slope", {-3, 2}, {3, 0.2f});
  slope.transform().SetRotation(ink::AngleAxis(10, ink::Vector3(0, 0, 1)));
  Walker s = MakeWalker("Stander", {-3, 2.3f}, State::Stay);
  Frame(30);
  const ink::Vector2 rest = s.rb->position();
  Frame(60);
  EXPECT_NEAR(s.rb->position().x, rest.x, 0.01);
  EXPECT_NEAR(s.rb->position().y, rest.y, 0.01);
}

}  // namespace
}  // namespace inkpaw::test
