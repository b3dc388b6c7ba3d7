// The characters' own rules: dying once, deactivation, the hazards that kill, jumpers, sight
// reactions, leaving the field, the home and the love scene. How these end the level is in
// tests/game/outcomes.

#include "game/characters/character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/characters/animator.h"
#include "game/characters/look.h"
#include "game/characters/mover.h"
#include "game/mechanisms/home.h"
#include "game/mechanisms/liquid.h"
#include "game/mechanisms/solid_item.h"
#include "game/mechanisms/spike.h"
#include "game/mechanisms/wall.h"
#include "tests/game/characters/character_fixture.h"

namespace inkpaw::test {
namespace {

using State = Characker_MoveState;
using Kind = QW_Character_Type;

// A kind whose sight reaction a test can run on demand.
template <class C>
class Seeing : public C {
 public:
  using C::UpdateNeeds;
};

class CharacterRulesTest : public CharacterTest {
 protected:
  // A bare character of `kind` that sight can meet.
  QW_Character& Seen(Kind kind) {
    QW_Character& c = engine->CreateObject("Seen").AddComponent<QW_Character>();
    c.type = kind;
    return c;
  }
  QW_CharacterLook& GiveSight(Walker& w) {
    QW_CharacterLook& look = w.root->AddComponent<QW_CharacterLook>();
    w.character->characterLook = &look;
    return look;
  }
  // A trigger or solid box at `center` carrying component T (on a parent object for T on
  // parent), returned as the object that carries T.
  template <class T>
  T& Hazard(ink::Vector2 center, ink::Vector2 size, bool trigger, bool onParent = false) {
    ink::GameObject& carrier = engine->CreateObject("Hazard");
    carrier.transform().SetPosition({center, 0});
    ink::GameObject& shape = onParent ? engine->CreateObject("Shape", &carrier) : carrier;
    auto& box = shape.AddComponent<ink::BoxCollider2D>();
    box.size = size;
    box.isTrigger = trigger;
    return carrier.AddComponent<T>();
  }
};

TEST_F(CharacterRulesTest, DiesOnceAndStaysInItsDeathPlace) {
  Floor();
  Walker hero = MakeWalker<QW_Player>("Hero", {0, 1}, State::MoveRight);
  QW_CharacterLook& look = GiveSight(hero);
  Frame();
  hero.character->Death();
  hero.character->Death();
  EXPECT_TRUE(hero.character->isDeath);
  EXPECT_EQ(device->vibrations(), std::vector<int>{60});
  EXPECT_FALSE(look.isLookActive);
  EXPECT_EQ(hero.mover->state, State::InActive);
  // Without an animator the object goes off at once.
  EXPECT_FALSE(hero.root->activeSelf());
}

TEST_F(CharacterRulesTest, ADeadCharacterFallsStraightDownAndOnlyDogsAndCatsDisappear) {
  Floor();
  auto animated = [](Walker& w) {
    // An animator, so death leaves the object on and the deactivation routine decides.
    w.character->animator = &w.root->AddComponent<QW_Animator>();
  };
  Walker hero = MakeWalker<QW_Player>("Hero", {-2, 1}, State::MoveRight);
  Walker girl = MakeWalker<QW_GirlCat>("Girl", {-1, 1}, State::MoveRight);
  Walker dog = MakeWalker<QW_Dog>("Dog", {1, 1}, State::MoveRight);
  Walker cat = MakeWalker<QW_Cat>("Cat", {2, 1}, State::MoveLeft);
  for (Walker* w : {&hero, &girl, &dog, &cat}) animated(*w);
  Frame(3);
  for (Walker* w : {&hero, &girl, &dog, &cat}) {
    w->character->Death();
    EXPECT_TRUE(ink::HasFlag(w->rb->constraints, ink::RigidbodyConstraints2D::FreezePositionX));
    EXPECT_EQ(w->rb->velocity(), ink::Vector2(0, 0));
  }
  const float heroX = hero.x();
  Frame(30);
  EXPECT_NEAR(hero.x(), heroX, 1e-4);
  EXPECT_NEAR(hero.root->transform().position().y, 0, 0.05);  // fell onto the floor
  EXPECT_TRUE(dog.root->activeSelf() && cat.root->activeSelf());
  Frame(8);  // 1.27 s after the deaths
  EXPECT_TRUE(hero.root->activeSelf());
  EXPECT_TRUE(girl.root->activeSelf());
  EXPECT_FALSE(dog.root->activeSelf());
  EXPECT_FALSE(cat.root->activeSelf());
}

TEST_F(CharacterRulesTest, SpikesAndKillingLiquidsKill) {
  // Each hazard sits in the way of a walker of its own, far enough from the others.
  Floor();
  Hazard<QW_Spike>({-3.5f, 0.25f}, {0.3f, 0.5f}, false);  // solid spike
  Hazard<QW_Spike>({-1.5f, 0.25f}, {0.3f, 0.5f}, true);   // spike trigger
  Hazard<QW_Liquid>({0.5f, 0.25f}, {0.3f, 0.5f}, true, true).type = QW_Liquid_Type::Lava;
  Hazard<QW_Liquid>({2.5f, 0.25f}, {0.3f, 0.5f}, true, true).type = QW_Liquid_Type::Water;
  Walker bySpike = MakeWalker<QW_Player>("BySpike", {-4.2f, 0}, State::MoveRight);
  Walker bySpikeTrigger = MakeWalker<QW_Player>("BySpikeTrigger", {-2.2f, 0}, State::MoveRight);
  Walker byLava = MakeWalker<QW_Player>("ByLava", {-0.2f, 0}, State::MoveRight);
  Walker byWater = MakeWalker<QW_Player>("ByWater", {1.8f, 0}, State::MoveRight);
  Frame(45);
  EXPECT_TRUE(bySpike.character->isDeath);
  EXPECT_TRUE(bySpikeTrigger.character->isDeath);
  EXPECT_TRUE(byLava.character->isDeath);
  EXPECT_FALSE(byWater.character->isDeath);
}

TEST_F(CharacterRulesTest, ASolidItemKillsFromItsKillingSpeedOn) {
  Floor();
  // A weight dropped from the same height onto two standing characters: one threshold just above
  // the impact speed, one at it.
  auto drop = [&](float x, float speedToKill) {
    ink::GameObject& weight = engine->CreateObject("Weight");
    weight.transform().SetPosition({x, 2.5f, 0});
    weight.AddComponent<ink::BoxCollider2D>().size = {0.3f, 0.3f};
    auto& body = weight.AddComponent<ink::Rigidbody2D>();
    auto& solid = weight.AddComponent<QW_SolidItem>();
    solid.rb = &body;
    solid.speedToKill = speedToKill;
    return &solid;
  };
  Walker low = MakeWalker<QW_Player>("Low", {-1, 0});
  Walker high = MakeWalker<QW_Player>("High", {1, 0});
  drop(-1, 1000);
  drop(1, 0);
  Frame(45);
  EXPECT_FALSE(low.character->isDeath);
  EXPECT_TRUE(high.character->isDeath);
}

TEST_F(CharacterRulesTest, AJumperThrowsAlongItsUpAxisAndTurnsTheCharacterThatWay) {
  struct Case {
    const char* what;
    float tiltDegrees;  // about z: positive tilts the up axis to the left
    State start;
    State turn;  // the first state after the start one (the start one: none)
  };
  for (Case c : {Case{"straight up: no turn", 0, State::MoveRight, State::MoveRight},
                 Case{"tilted left: turns left", 30, State::MoveRight, State::RotateLeft},
                 Case{"tilted right: turns right", -30, State::MoveLeft, State::RotateRight}}) {
    SCOPED_TRACE(c.what);
    ink::GameObject& pad = engine->CreateObject("Pad");
    pad.transform().SetPosition({0, -0.25f, 0});
    pad.transform().SetEulerAngles({0, 0, c.tiltDegrees});
    pad.AddComponent<ink::BoxCollider2D>().size = {2, 0.5f};
    pad.AddComponent<QW_Jumper>().force = 200;
    Walker w = MakeWalker("Jumping", {0, 0.6f}, c.start);
    float highest = 0;
    State first = c.start;
    for (int i = 0; i < 20; ++i) {
      Frame();
      highest = std::max(highest, w.rb->velocity().y);
      if (first == c.start) first = w.mover->state;
    }
    EXPECT_GT(highest, 3);  // thrown up
    EXPECT_EQ(first, c.turn);
    engine->DestroyImmediate(pad);
    engine->DestroyImmediate(*w.root);
  }
}

TEST_F(CharacterRulesTest, TurnsTowardOrAwayFromWhatItSees) {
  // For each looking kind, the reaction to each seen kind: 'T' toward, 'A' away, '-' none.
  struct Row {
    Kind looker;
    const char* reactions;  // to Player, Dog, GirlCat, Cat
  };
  const Row rows[] = {
      {Kind::Player, "-AT-"}, {Kind::Dog, "T-TT"}, {Kind::GirlCat, "TA-T"}, {Kind::Cat, "-AT-"}};
  for (const Row& row : rows) {
    for (int seenKind = 0; seenKind < 4; ++seenKind) {
      for (bool onLeft : {true, false}) {
        SCOPED_TRACE(testing::Message() << "looker " << int(row.looker) << " sees " << seenKind
                                        << (onLeft ? " on the left" : " on the right"));
        Walker w;
        switch (row.looker) {
          case Kind::Player:
            w = MakeWalker<Seeing<QW_Player>>("Looker", {0, 0});
            break;
          case Kind::Dog:
            w = MakeWalker<Seeing<QW_Dog>>("Looker", {0, 0});
            break;
          case Kind::GirlCat:
            w = MakeWalker<Seeing<QW_GirlCat>>("Looker", {0, 0});
            break;
          case Kind::Cat:
            w = MakeWalker<Seeing<QW_Cat>>("Looker", {0, 0});
            break;
        }
        QW_CharacterLook& look = GiveSight(w);
        QW_Character& seen = Seen(static_cast<Kind>(seenKind));
        (onLeft ? look.leftCharacter : look.rightCharacter) = &seen;
        // Run the reaction without a frame, so the look keeps what it was given.
        switch (row.looker) {
          case Kind::Player:
            static_cast<Seeing<QW_Player>*>(w.character)->UpdateNeeds();
            break;
          case Kind::Dog:
            static_cast<Seeing<QW_Dog>*>(w.character)->UpdateNeeds();
            break;
          case Kind::GirlCat:
            static_cast<Seeing<QW_GirlCat>*>(w.character)->UpdateNeeds();
            break;
          case Kind::Cat:
            static_cast<Seeing<QW_Cat>*>(w.character)->UpdateNeeds();
            break;
        }
        const char r = row.reactions[seenKind];
        State expected = r == '-'               ? State::Stay
                         : (r == 'T') == onLeft ? State::RotateLeft
                                                : State::RotateRight;
        EXPECT_EQ(w.mover->state, expected);
        engine->DestroyImmediate(*w.root);
        engine->DestroyImmediate(seen.gameObject());
      }
    }
  }
}

TEST_F(CharacterRulesTest, TheLeftSideDecidesFirstAndSightOffSeesNothing) {
  Walker w = MakeWalker<Seeing<QW_Player>>("Hero", {0, 0});
  auto* hero = static_cast<Seeing<QW_Player>*>(w.character);
  QW_CharacterLook& look = GiveSight(w);
  QW_Character& cat = Seen(Kind::Cat);  // no rule for the hero
  QW_Character& dog = Seen(Kind::Dog);
  QW_Character& girl = Seen(Kind::GirlCat);

  look.leftCharacter = &cat;  // no rule on the left: the right side is tested
  look.rightCharacter = &dog;
  hero->UpdateNeeds();
  EXPECT_EQ(w.mover->state, State::RotateLeft);  // away from the dog on the right

  w.mover->state = State::Stay;
  look.leftCharacter = &girl;  // a rule on the left ends the step
  hero->UpdateNeeds();
  EXPECT_EQ(w.mover->state, State::RotateLeft);  // toward her, not away from the dog

  w.mover->state = State::Stay;
  look.leftCharacter = nullptr;
  look.isLookActive = false;
  hero->UpdateNeeds();
  EXPECT_EQ(w.mover->state, State::Stay);
}

TEST_F(CharacterRulesTest, TheHeroAndTheLovedOneDieOutsideTheFieldButOthersDoNot) {
  FreezeClock();  // nobody falls or walks: only the place counts
  Walker hero = MakeWalker<QW_Player>("Hero", {4.01f, 0});
  Walker girl = MakeWalker<QW_GirlCat>("Girl", {0, -4.01f});
  Walker dog = MakeWalker<QW_Dog>("Dog", {4.01f, 1});
  Walker cat = MakeWalker<QW_Cat>("Cat", {-4.01f, 1});
  Walker inside = MakeWalker<QW_Player>("Inside", {3.99f, 3.99f});
  Frame();
  EXPECT_TRUE(hero.character->isDeath);
  EXPECT_TRUE(girl.character->isDeath);
  EXPECT_FALSE(dog.character->isDeath);
  EXPECT_FALSE(cat.character->isDeath);
  EXPECT_FALSE(inside.character->isDeath);
}

class HomeTest : public CharacterRulesTest {
 protected:
  // A home trigger at x = 0 with its two places.
  QW_Home& Home() {
    Floor();
    QW_Home& home = Hazard<QW_Home>({0, 0.4f}, {0.4f, 0.8f}, true);
    ink::GameObject& left = engine->CreateObject("FromLeft", &home.gameObject());
    left.transform().SetLocalPosition({-0.1f, -0.4f, 0.3f});
    ink::GameObject& right = engine->CreateObject("FromRight", &home.gameObject());
    right.transform().SetLocalPosition({0.1f, -0.4f, 0.3f});
    home.player_FromLeft = &left;
    home.player_FromRight = &right;
    return home;
  }
};

TEST_F(HomeTest, AHeroWalkingLeftEntersFromTheRightWithoutTurningItsModel) {
  QW_Home& home = Home();
  Walker hero = MakeWalker<QW_Player>("Hero", {1.2f, 0}, State::MoveLeft);
  FramesUntil([&] { return hero.mover->state == State::InActive; }, 60);
  ASSERT_EQ(hero.mover->state, State::InActive);
  EXPECT_NEAR(hero.yaw(), 89, 1e-3);  // as it walked
  EXPECT_EQ(hero.rb->bodyType, ink::RigidbodyType2D::Static);
  EXPECT_FALSE(hero.collider->enabled());
  EXPECT_TRUE(hero.root->activeSelf());  // stays visible
  Frame(20);
  ink::Vector3 at = hero.root->transform().position();
  ink::Vector3 place = home.player_FromRight->transform().position();
  EXPECT_NEAR(glm::distance(at, place), 0, 1e-3);
}

TEST_F(HomeTest, AHeroWalkingRightEntersFromTheLeftAndTurnsItsModel) {
  QW_Home& home = Home();
  Walker hero = MakeWalker<QW_Player>("Hero", {-1.2f, 0}, State::MoveRight);
  FramesUntil([&] { return hero.mover->state == State::InActive; }, 60);
  ASSERT_EQ(hero.mover->state, State::InActive);
  EXPECT_NEAR(hero.yaw(), 91, 1e-3);  // -89 turned by 180
  Frame(20);
  ink::Vector3 at = hero.root->transform().position();
  ink::Vector3 place = home.player_FromLeft->transform().position();
  EXPECT_NEAR(glm::distance(at, place), 0, 1e-3);
}

TEST_F(CharacterRulesTest, TheLoveSceneEndsFacingEachOtherOnTheLowerHeight) {
  FreezeClock();
  struct Case {
    const char* what;
    ink::Vector3 self, other;
  };
  for (Case c : {Case{"self on the left", {-1, 0.5f, 0.2f}, {0.6f, 0, -0.2f}},
                 Case{"self on the right", {0.6f, 0, -0.2f}, {-1, 0.5f, 0.2f}}}) {
    SCOPED_TRACE(c.what);
    Walker self = MakeWalker<QW_Player>("Self", {0, 0});
    Walker other = MakeWalker<QW_GirlCat>("Other", {0, 0});
    self.root->transform().SetPosition(c.self);
    other.root->transform().SetPosition(c.other);
    self.character->LovingWith(other.character);
    EXPECT_EQ(self.mover->state, State::InActive);
    EXPECT_EQ(other.mover->state, State::InActive);
    EXPECT_EQ(self.rb->bodyType, ink::RigidbodyType2D::Static);
    EXPECT_EQ(other.rb->bodyType, ink::RigidbodyType2D::Static);
    Frame(20);
    ink::Vector3 p1 = self.root->transform().position();
    ink::Vector3 p2 = other.root->transform().position();
    const bool selfLeft = c.self.x <= c.other.x;
    const float midX = (c.self.x + c.other.x) / 2, midZ = (c.self.z + c.other.z) / 2;
    EXPECT_NEAR(std::fabs(p1.x - p2.x), 0.24f, 1e-4);
    EXPECT_NEAR(p1.x, selfLeft ? midX - 0.12f : midX + 0.12f, 1e-4);
    EXPECT_FLOAT_EQ(p1.y, 0);
    EXPECT_FLOAT_EQ(p2.y, 0);
    EXPECT_NEAR(p1.z, selfLeft ? c.self.z : midZ + 0.02f, 1e-4);
    EXPECT_NEAR(p2.z, selfLeft ? midZ - 0.02f : c.other.z, 1e-4);
    // Each faces the other: the one on the left faces right (-89, read as 271).
    EXPECT_NEAR(self.yaw(), selfLeft ? 271 : 89, 1e-3);
    EXPECT_NEAR(other.yaw(), selfLeft ? 89 : 271, 1e-3);
    engine->DestroyImmediate(*self.root);
    engine->DestroyImmediate(*other.root);
  }
}

}  // namespace
}  // namespace inkpaw::test
