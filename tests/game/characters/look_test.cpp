// Sight: looks paced by the level clock, what blocks a ray, and the looker's own body.

#include "game/characters/look.h"

#include <gtest/gtest.h>

#include "game/characters/character.h"
#include "game/level/level_delta_time.h"
#include "platform/physics/shape_colliders2d.h"
#include "tests/game/characters/character_fixture.h"

namespace inkpaw::test {
namespace {

using State = Characker_MoveState;

class LookTest : public CharacterTest {
 protected:
  // A character's body (no mover) whose box spans `size` above `feet`.
  QW_Character& Body(const std::string& name, ink::Vector2 feet, ink::Vector2 size = {0.4f, 0.5f}) {
    ink::GameObject& o = engine->CreateObject(name);
    o.transform().SetPosition({feet, 0});
    auto& box = o.AddComponent<ink::BoxCollider2D>();
    box.size = size;
    box.offset = {0, size.y / 2};
    return o.AddComponent<QW_Character>();
  }
  // Sight on a child at mid height of `c`, inside its own collider.
  QW_CharacterLook& Eyes(QW_Character& c) {
    ink::GameObject& eye = engine->CreateObject("Look", &c.gameObject());
    eye.transform().SetLocalPosition({0, 0.25f, 0});
    QW_CharacterLook& look = eye.AddComponent<QW_CharacterLook>();
    c.characterLook = &look;
    return look;
  }
};

TEST_F(LookTest, SeesTheFirstCharacterEachWayPastItsOwnBody) {
  QW_Character& self = Body("Self", {0, 0});
  QW_CharacterLook& look = Eyes(self);
  QW_Character& left = Body("Left", {-1.5f, 0});
  QW_Character& nearRight = Body("NearRight", {1, 0});
  Body("FarRight", {2, 0});
  Frame();
  EXPECT_EQ(look.leftCharacter.get(), &left);
  EXPECT_EQ(look.rightCharacter.get(), &nearRight);
}

TEST_F(LookTest, WallsAndOtherObjectsBlockTheView) {
  QW_Character& self = Body("Self", {0, 0});
  QW_CharacterLook& look = Eyes(self);
  Body("Left", {-2, 0});
  Body("Right", {2, 0});
  Block("Wall", {-1, 0.5f}, {0.1f, 1});
  // A character's collider on a child still counts as that character.
  QW_Character& behind = Body("Behind", {1, 0}, {0.01f, 0.01f});
  ink::GameObject& part = engine->CreateObject("Part", &behind.gameObject());
  part.AddComponent<ink::BoxCollider2D>().size = {0.3f, 1};
  Frame();
  EXPECT_EQ(look.leftCharacter.get(), nullptr);
  EXPECT_EQ(look.rightCharacter.get(), &behind);
}

TEST_F(LookTest, LooksEveryTenthOfASecondOfLevelTime) {
  QW_Character& self = Body("Self", {0, 0});
  QW_CharacterLook& look = Eyes(self);
  Frame();  // the timer starts at 0: a look on the first frame
  EXPECT_NEAR(look.delayTimer, 0.1f, 1e-6);
  QW_Character& late = Body("Late", {1, 0});
  Frame(2);  // 0.067 s: not yet
  EXPECT_EQ(look.rightCharacter.get(), nullptr);
  Frame();  // 0.1 s
  EXPECT_EQ(look.rightCharacter.get(), &late);
  // The memory holds between looks even when the character has gone.
  late.gameObject().transform().SetPosition({0, 5, 0});
  Frame();
  EXPECT_EQ(look.rightCharacter.get(), &late);
  Frame(3);
  EXPECT_EQ(look.rightCharacter.get(), nullptr);
}

TEST_F(LookTest, WithTheClockFrozenItLooksOnceAndThenNoMoreUntilTheClockRuns) {
  FreezeClock();
  QW_Character& self = Body("Self", {0, 0});
  QW_CharacterLook& look = Eyes(self);
  Frame();
  QW_Character& late = Body("Late", {-1, 0});
  Frame(30);
  EXPECT_EQ(look.leftCharacter.get(), nullptr);
  RunClock();
  Frame(3);
  EXPECT_EQ(look.leftCharacter.get(), &late);
}

TEST_F(LookTest, SightOffForgetsWhatWasSeen) {
  QW_Character& self = Body("Self", {0, 0});
  QW_CharacterLook& look = Eyes(self);
  Body("Right", {1, 0});
  Frame();
  ASSERT_TRUE(look.rightCharacter);
  look.isLookActive = false;
  Frame();
  EXPECT_EQ(look.rightCharacter.get(), nullptr);
  EXPECT_EQ(look.leftCharacter.get(), nullptr);
}

TEST_F(LookTest, AWallBetweenTwoWalkersKeepsThemFromTurning) {
  // The hero turns away from a dog it sees; with a wall between them it walks on.
  Floor();
  for (bool wall : {false, true}) {
    SCOPED_TRACE(wall ? "wall" : "no wall");
    Walker hero = MakeWalker<QW_Player>("Hero", {-1, 0}, State::MoveRight);
    Walker dog = MakeWalker<QW_Dog>("Dog", {1.5f, 0}, State::Stay);
    Eyes(*hero.character);
    ink::GameObject* block = wall ? &Block("Wall", {0.5f, 0.5f}, {0.1f, 1}) : nullptr;
    Frame(20);
    EXPECT_EQ(hero.mover->state, wall ? State::MoveRight : State::MoveLeft);
    engine->DestroyImmediate(*hero.root);
    engine->DestroyImmediate(*dog.root);
    if (block) engine->DestroyImmediate(*block);
    Frame();
  }
}

}  // namespace
}  // namespace inkpaw::test
