// The fire gun: it shoots the first character it sees on its side, once, then disappears; its
// smoke outlives it.

#include "game/characters/fire_gun.h"

#include <gtest/gtest.h>

#include "game/characters/character.h"
#include "game/characters/look.h"
#include "platform/physics/shape_colliders2d.h"
#include "platform/render/particle_system.h"
#include "tests/game/characters/character_fixture.h"

namespace inkpaw::test {
namespace {

using Direction = QW_FireGun_Direction;
using State = Characker_MoveState;

class FireGunTest : public CharacterTest {
 protected:
  // A gun at `at`, solid, with a smoke effect on a child.
  QW_FireGun& Gun(ink::Vector2 at, Direction direction) {
    ink::GameObject& o = engine->CreateObject("Gun");
    o.transform().SetPosition({at, 0});
    o.AddComponent<ink::BoxCollider2D>().size = {0.4f, 0.3f};
    QW_FireGun& gun = o.AddComponent<QW_FireGun>();
    gun.characterLook = &o.AddComponent<QW_CharacterLook>();
    ink::GameObject& smoke = engine->CreateObject("Smoke", &o);
    auto& particle = smoke.AddComponent<ink::ParticleSystem>();
    particle.playOnAwake = false;
    gun.particle = &particle;
    gun.direction = direction;
    return gun;
  }
};

TEST_F(FireGunTest, ShootsTheFirstCharacterOnItsSideOnceAndThenDisappears) {
  Floor();
  QW_FireGun& gun = Gun({0, 0.25f}, Direction::Left);
  ink::ParticleSystem& smoke = *gun.particle;
  Walker right = MakeWalker<QW_Dog>("RightDog", {1, 0});
  Walker dog = MakeWalker<QW_Dog>("Dog", {-1, 0});
  Walker behind = MakeWalker<QW_Dog>("Behind", {-1.6f, 0});
  // Seen at the first look once the bodies are in the world.
  EXPECT_LE(FramesUntil([&] { return gun.isAlreadyShoot; }, 10), 2);
  EXPECT_TRUE(dog.character->isDeath);
  EXPECT_FALSE(behind.character->isDeath) << "the dog in front hides it";
  EXPECT_FALSE(right.character->isDeath) << "the gun fires to the left only";
  Frame();
  EXPECT_TRUE(smoke.isEmitting());

  Frame(16);  // past 0.5 s after the shot: the smoke stops emitting
  EXPECT_FALSE(smoke.isEmitting());
  EXPECT_TRUE(gun.gameObject().activeSelf());
  Frame(5);  // past 0.7 s: the gun is gone, its smoke is not
  EXPECT_FALSE(gun.gameObject().activeSelf());
  EXPECT_EQ(smoke.gameObject().parent(), nullptr) << "no level here: the smoke goes to the top";
  EXPECT_TRUE(smoke.gameObject().activeInHierarchy());

  // Never a second shot, even when the gun comes back.
  gun.gameObject().SetActive(true);
  Frame(30);
  EXPECT_FALSE(behind.character->isDeath);
  Frame(130);  // 5 s after it was set loose, the smoke is destroyed
  EXPECT_EQ(gun.particle.get(), nullptr);
}

TEST_F(FireGunTest, WaitsForACharacterToStepIntoItsLineOfFire) {
  Floor();
  QW_FireGun& gun = Gun({0, 0.25f}, Direction::Right);
  Walker hero = MakeWalker<QW_Player>("Hero", {-1, 0}, State::MoveRight);
  Block("Wall", {1, 0.5f}, {0.1f, 1});
  Walker cat = MakeWalker<QW_Cat>("Cat", {2, 0}, State::MoveLeft);
  Frame(20);
  EXPECT_FALSE(gun.isAlreadyShoot) << "the wall hides the cat";
  // Behind the gun it is safe; in front of it, it is shot.
  hero.root->transform().SetPosition({0.6f, 0, 0});
  Frame(4);
  EXPECT_TRUE(gun.isAlreadyShoot);
  EXPECT_TRUE(hero.character->isDeath);
  EXPECT_FALSE(cat.character->isDeath);
}

TEST_F(FireGunTest, ShootFiresTheEffectWithoutKillingAnyone) {
  QW_FireGun& gun = Gun({0, 0.25f}, Direction::Left);
  gun.characterLook->isLookActive = false;
  gun.Shoot();
  Frame();
  EXPECT_TRUE(gun.particle->isEmitting());
  EXPECT_FALSE(gun.isAlreadyShoot);
  Frame(22);
  EXPECT_FALSE(gun.gameObject().activeSelf());
}

TEST_F(FireGunTest, TheShippedGunsFaceTheWayTheyFire) {
  Open(AssetsRoot());
  for (const char* path : {"Pieces/FireGun", "Pieces/FireGunRight"}) {
    SCOPED_TRACE(path);
    ink::GameObject& o = Spawn(path);
    QW_FireGun* gun = o.GetComponent<QW_FireGun>();
    ASSERT_TRUE(gun && gun->characterLook && gun->particle);
    const bool right = gun->direction == Direction::Right;
    EXPECT_EQ(right, std::string(path) == "Pieces/FireGunRight");
    // The muzzle is on the side it fires to.
    const float muzzleX = gun->particle->transform().position().x - o.transform().position().x;
    EXPECT_EQ(muzzleX > 0, right);
    EXPECT_FALSE(gun->particle->playOnAwake);
    engine->DestroyImmediate(o);
  }
}

}  // namespace
}  // namespace inkpaw::test
