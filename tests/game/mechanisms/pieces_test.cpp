// Pins and lifts, bombs, keys and chests, and teleports, on the shipped piece templates.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/characters/character.h"
#include "game/level/level.h"
#include "game/level/level_delta_time.h"
#include "game/level/level_services.h"
#include "game/level/touch_input.h"
#include "game/mechanisms/bomb.h"
#include "game/mechanisms/key.h"
#include "game/mechanisms/lift.h"
#include "game/mechanisms/spike.h"
#include "game/mechanisms/teleport.h"
#include "game/mechanisms/wall.h"
#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/template.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "platform/render/renderer.h"
#include "tests/game/mechanisms/piece_fixture.h"

namespace inkpaw::test {
namespace {

// Places shipped pieces and bare characters in a level, lets physics and the level clock run, and
// checks how pins, lifts, bombs, keys and teleports end up. Actions start either through real
// contacts, with bodies falling or sliding into a piece, or by direct calls such as Touch, Take
// and Teleport where the contact is not the point. Pieces that move or wait follow
// QW_LevelDeltaTime, so setting its static step to 0 freezes them while frames go on. Objects that
// may be destroyed or moved are held through ink::Ref before the event, and log messages are
// captured before the call that writes them.
class PiecesTest : public PieceTest {
 protected:
  // A bare character of kind T with a bomb target and a teleporting item, as the character
  // templates carry them.
  template <class T>
  T& Character(ink::Vector2 at, const std::string& name = "Character") {
    // The two components are added by hand because BareCharacter makes only a body, a box and the
    // character itself. Without them bombs and teleports would have nothing to act on.
    T& character = BareCharacter<T>(at, name);
    character.gameObject().template AddComponent<QW_BombTarget_Character>();
    character.gameObject().template AddComponent<QW_TeleportingItem>();
    return character;
  }
  // Takes the path of the moving part, because the lift component sits on a child such as Bar or
  // Platform and not on the piece's root. A wrong path ends in a null dereference.
  static QW_Lift& LiftOf(ink::GameObject& piece, const char* part) {
    return *piece.Find(part)->GetComponent<QW_Lift>();
  }
  static ink::Color ArrowColor(QW_Lift& lift) { return lift.arrowRenderer->materialColor(); }
};

// The arrow colours are compared for exact equality, so these must match what the lift sets to the
// last digit.
constexpr ink::Color kRed{1, 0, 0, 1};
constexpr ink::Color kGreen{0, 1, 0, 1};

// ---- the templates ---------------------------------------------------------------------------

TEST_F(PiecesTest, CharactersAndStrokesGoThroughTeleportsAndCharactersAreBombTargets) {
  for (const char* path :
       {"Characters/Player", "Characters/Dog", "Characters/GirlCat", "Characters/Cat"}) {
    // The pieces may share a spot because no frame runs in this test. It looks only at what
    // instantiation leaves behind.
    ink::GameObject& o = Piece(path, {0, 0});
    auto* item = o.GetComponent<QW_TeleportingItem>();
    ASSERT_TRUE(item) << path;
    // Must stop the test on a mismatch, since the next line reads the first entry.
    ASSERT_EQ(item->onTeleported.entries().size(), 1u) << path;
    // The callback is bound by name in the template's data, so renaming the method in code without
    // the template would be noticed here.
    EXPECT_EQ(item->onTeleported.entries()[0].method, "OnTeleported") << path;
    auto* target = o.GetComponent<QW_BombTarget_Character>();
    ASSERT_TRUE(target) << path;
    // The link to the character has to be set right after instantiation. A missing one would keep
    // a bomb from killing the character.
    EXPECT_EQ(target->character.get(), o.GetComponent<QW_Character>()) << path;
  }
  EXPECT_TRUE(Piece("Drawing/Curve", {0, 2}).GetComponent<QW_TeleportingItem>());
  for (const char* path : {"Pieces/Mechanisms/Bomb", "Pieces/Mechanisms/Key"})
    EXPECT_TRUE(Piece(path, {1, 2}).GetComponent<QW_TeleportingItem>()) << path;
  ink::GameObject& disk = Piece("Pieces/Hazards/SpikeCircle", {0, -2});
  // The target belongs to the Disk child, so a lookup on the piece's root would not do here.
  EXPECT_TRUE(disk.Find("Disk")->GetComponent<QW_BombTarget>()) << "a bomb breaks a spiked disk";
}

// ---- pins and lifts ------------------------------------------------------------------------

TEST_F(PiecesTest, APulledPinSlidesOutAlongItsTrackAndLetsGoAtOnce) {
  // A quarter turn maps the track's local x axis to world y. The checks below therefore expect the
  // travel in y and none in x.
  ink::GameObject& piece = Piece("Pieces/Mechanisms/Pin", {0, 0}, 90);  // pulled upwards
  QW_Lift& pin = LiftOf(piece, "Bar");
  ink::BoxCollider2D* body = piece.Find("Bar/Body")->GetComponent<ink::BoxCollider2D>();
  Frame();
  EXPECT_FALSE(piece.Find("End")) << "the end marker goes on the first frame";
  EXPECT_EQ(ArrowColor(pin), kGreen);
  // Taken after the first frame and before the tap, so it is the resting height from which the
  // travel is measured.
  const float startY = pin.transform().position().y;

  pin.touchHandler_pin->Touch({0, 0, 0});  // a tap on the handle
  EXPECT_EQ(pin.state, QW_Lift_State::MoveToEnd);
  EXPECT_FALSE(body->enabled()) << "what the pin held is free at once";
  // If this touch were taken, the pin would turn back halfway.
  pin.Touch();  // ignored while it moves out
  EXPECT_EQ(pin.state, QW_Lift_State::MoveToEnd);

  // Progress runs from 0 to 1 at moveSpeed per second, so a trip takes 1 / moveSpeed seconds
  // whatever the track's length. A speed of 2 would need 0.5 s. The extra 0.1 s covers rounding to
  // whole steps.
  Seconds(1 / pin.moveSpeed + 0.1);
  EXPECT_EQ(pin.state, QW_Lift_State::StayAtEnd);
  // startPos and endPos are local to the turned piece, so their distance is compared and not their
  // coordinates.
  EXPECT_NEAR(pin.transform().position().y - startY, glm::length(pin.endPos - pin.startPos), 1e-4);
  EXPECT_NEAR(pin.transform().position().x, 0, 1e-4);

  // While the level clock stands, a lift sent back stays where it is.
  QW_LevelDeltaTime::deltaTime_st = 0;
  pin.Touch();
  Seconds(1);
  EXPECT_EQ(pin.state, QW_Lift_State::MoveToStart);
  // Progress still stands at its end value of 1, although the state has already changed to the way
  // back.
  EXPECT_FLOAT_EQ(pin.curProgress, 1);
}

TEST_F(PiecesTest, ALiftWaitsForItsDependencesShowingRedAndShakingOnce) {
  ink::GameObject& pinPiece = Piece("Pieces/Mechanisms/Pin", {-1.5f, 0});
  ink::GameObject& liftPiece = Piece("Pieces/Mechanisms/Lift", {1, -1});
  QW_Lift& pin = LiftOf(pinPiece, "Bar");
  QW_Lift& lift = LiftOf(liftPiece, "Platform");
  // The lift now depends on the pin, which must rest at its end before the lift may move.
  lift.dependences = {&pin};
  Frame();
  EXPECT_EQ(ArrowColor(lift), kRed);
  EXPECT_TRUE(lift.isLockedByDependences());

  // Opened before the first touch and checked at the very end, so it covers the whole sequence of
  // refused and accepted touches.
  ink::LogCapture log;
  lift.Touch();
  // A refused touch leaves the state alone and only starts the shake.
  EXPECT_EQ(lift.state, QW_Lift_State::StayAtStart);
  EXPECT_TRUE(lift.dependencesTween->enabled()) << "the shake runs";
  lift.Touch();  // within the shake: no second one
  Seconds(1);
  EXPECT_FALSE(lift.dependencesTween->enabled());
  // The shake moves the platform itself, so it has to end exactly on the start position or the
  // track would drift.
  EXPECT_NEAR(lift.transform().localPosition().y, lift.startPos.y, 1e-4)
      << "back on its track after the shake";

  // The pin leaves its start at once, but being on the way is not enough to free the lift.
  pin.Touch();
  EXPECT_TRUE(lift.isLockedByDependences()) << "locked until the pin rests at its end";
  Seconds(1);
  EXPECT_EQ(ArrowColor(lift), kGreen);
  lift.Touch();
  EXPECT_EQ(lift.state, QW_Lift_State::MoveToEnd);
  Seconds(1 / lift.moveSpeed + 0.1);
  EXPECT_EQ(lift.state, QW_Lift_State::StayAtEnd);

  // The pin pushed back in locks the lift at once, before it has moved.
  pin.Touch();
  EXPECT_EQ(ArrowColor(lift), kRed);
  lift.Touch();
  EXPECT_EQ(lift.state, QW_Lift_State::StayAtEnd);
  EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.Texts());
}

TEST_F(PiecesTest, TheTutorialHintGoesOnTheFirstTapAndStaysAwayInLaterRuns) {
  // Both rounds use the same engine and key, so the second pin finds the value the first one
  // stored, as it would in a later run of the game.
  for (int run = 0; run < 2; ++run) {
    ink::GameObject& piece = Piece("Pieces/Mechanisms/Pin", {0, static_cast<float>(run)});
    QW_Lift& pin = LiftOf(piece, "Bar");
    ink::GameObject& hint = engine->CreateObject("Hint", &piece);
    pin.tutorialObj = &hint;
    pin.tutorialPrefsKey = "QW_Lift_tutorial_test";
    // The reference turns null when the object is destroyed, which a raw pointer would not show.
    ink::Ref<ink::GameObject> hintRef(&hint);
    Frame();
    if (run == 0) {
      EXPECT_TRUE(hintRef);
      pin.Touch();
      Frame();
      // The stored 1 is what keeps the hint away in the second round, where the pin is never
      // touched.
      EXPECT_EQ(ink::PrefsOf(*engine).GetInt("QW_Lift_tutorial_test"), 1);
    }
    // In round 0 the hint goes after the tap and one more frame. In round 1 it must already be
    // gone after the first frame.
    EXPECT_FALSE(hintRef) << "run " << run;
  }
}

TEST_F(PiecesTest, ALiftWithoutItsEndOrDependingOnItselfSaysSoAndStillPlays) {
  ink::GameObject& piece = Piece("Pieces/Mechanisms/Lift", {0, 0});
  QW_Lift& lift = LiftOf(piece, "Platform");
  // Removed before the first frame, because that is when the lift reads its end marker and
  // discards it.
  engine->DestroyImmediate(*piece.Find("End"));
  // Neither entry may lock the lift. Waiting for itself would block it for good, and the null
  // entry must be skipped.
  lift.dependences = {&lift, nullptr};
  ink::LogCapture log;
  Frame();
  // The message names the full path of the object, so a level designer can find the faulty piece.
  EXPECT_TRUE(log.ContainsPart("QW_Lift \"Level/Lift/Platform\": no end of track"))
      << ::testing::PrintToString(log.Texts());
  EXPECT_TRUE(log.ContainsPart("QW_Lift \"Level/Lift/Platform\": depends on itself"));
  EXPECT_FALSE(lift.isLockedByDependences());
  lift.Touch();
  Seconds(2);
  EXPECT_EQ(lift.state, QW_Lift_State::StayAtEnd);
  // Without an end the track has no length: the lift goes through its states as usual but stays at
  // y = 0.
  EXPECT_NEAR(lift.transform().localPosition().y, 0, 1e-4);
}

TEST_F(PiecesTest, ACharacterRidesALiftAndStepsOffItBackIntoTheLevel) {
  ink::GameObject& piece = Piece("Pieces/Mechanisms/Lift", {0, 0});
  QW_Lift& lift = LiftOf(piece, "Platform");
  ink::GameObject* surface = piece.Find("Platform/Surface");
  // The surface is at y = 0.1 and half the dog's box is 0.2, so it rests at 0.3. Starting at 0.35
  // gives it a short drop onto the surface.
  QW_Dog& dog = Character<QW_Dog>({0, 0.35f});
  Seconds(0.5);
  // Riding works by making the character a child of the surface, so it moves along with the
  // platform.
  EXPECT_EQ(dog.transform().parent(), &surface->transform());
  lift.Touch();
  Seconds(1 / lift.moveSpeed + 0.2);
  // Surface height, travel and half a box add up to the expected centre of the dog.
  EXPECT_NEAR(dog.transform().position().y, 0.1f + lift.endPos.y + 0.2f, 0.05f)
      << "carried to the top";
  // Lifted off the surface while the level is played: back under the level root.
  dog.GetComponent<ink::Rigidbody2D>()->SetPosition({3, 3});
  Seconds(0.2);
  EXPECT_EQ(dog.transform().parent(), &levelRoot->transform());

  // A pin carries nobody.
  ink::GameObject& pinPiece = Piece("Pieces/Mechanisms/Pin", {-2, -2});
  // Placed just above the pin, so it touches the bar as the dog touched the platform but must not
  // be adopted.
  QW_Dog& other = Character<QW_Dog>({-2, -1.6f}, "Other");
  Seconds(0.5);
  EXPECT_EQ(other.transform().parent(), &levelRoot->transform());
  (void)pinPiece;
}

// ---- bombs ---------------------------------------------------------------------------------

TEST_F(PiecesTest, ABombGoesOffOnATargetAndReachesEveryTargetInItsRadius) {
  Floor(0);
  // This bomb rests on the floor 2 units from the blast. It shows that contact alone does not set
  // a bomb off.
  ink::GameObject& plain = Piece("Pieces/Mechanisms/Bomb", {-2, 0.3f});
  QW_Dog& dog = Character<QW_Dog>({0, 0.2f}, "Dog");
  ink::GameObject& spikes = Piece("Pieces/Hazards/SpikeBox", {0.7f, 0.22f});
  // The spike box gets its target here and is bound by method name, so being hit switches it off
  // through QW_Spike.
  spikes.AddComponent<QW_BombTarget>().onBombDestroy.AddEntry(
      {&spikes, "QW_Spike", "DestroyByBomb", {}});
  ink::GameObject& farSpikes = Piece("Pieces/Hazards/SpikeBox", {2.5f, 0.22f});
  farSpikes.AddComponent<QW_BombTarget>().onBombDestroy.AddEntry(
      {&farSpikes, "QW_Spike", "DestroyByBomb", {}});
  // It falls from 1.2 onto the dog, whose box reaches up to 0.4. The spikes at x = 0.7 lie within
  // the blast, those at 2.5 do not.
  ink::GameObject& bomb = Piece("Pieces/Mechanisms/Bomb", {0, 1.2f});
  QW_Bomb* b = bomb.GetComponent<QW_Bomb>();
  // Taken before the explosion, since the effect is moved to the level root and later destroyed.
  // The reference follows it through both.
  ink::Ref<ink::GameObject> effect(b->explosionObj.get());
  Seconds(1);
  EXPECT_TRUE(b->isExploded);
  EXPECT_FALSE(bomb.activeSelf());
  EXPECT_TRUE(dog.isDeath);
  EXPECT_FALSE(spikes.activeSelf());
  EXPECT_TRUE(farSpikes.activeSelf()) << "out of the blast";
  EXPECT_FALSE(plain.GetComponent<QW_Bomb>()->isExploded) << "the floor is no target";
  ASSERT_TRUE(effect);
  // The bomb is switched off, so the effect can only be active if it no longer hangs from it.
  EXPECT_EQ(effect->parent(), levelRoot);
  EXPECT_TRUE(effect->activeInHierarchy());
  b->Explosion();  // a second hit changes nothing
  // The blast came during the first second, so after ten more its time is certainly up.
  Seconds(10);
  EXPECT_FALSE(effect) << "the effect goes after 10 seconds";
}

TEST_F(PiecesTest, ACharacterTargetWithoutACharacterRunsItsCallbacksAndSaysSo) {
  ink::GameObject& o = engine->CreateObject("Crate", levelRoot);
  auto& target = o.AddComponent<QW_BombTarget_Character>();
  bool ran = false;
  target.onBombDestroy.AddListener([&] { ran = true; });
  ink::LogCapture log;
  // The callbacks must run even though there is no character to kill. The missing character is
  // only logged.
  target.DestroyByBomb(nullptr);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "character == null"));
}

TEST_F(PiecesTest, APadThrowsABombAlongItsUpAxis) {
  ink::GameObject& pad = Piece("Pieces/Blocks/Jumper", {0, 0});
  ink::GameObject& bomb = Piece("Pieces/Mechanisms/Bomb", {0, 0.6f});
  Seconds(0.6);
  EXPECT_FALSE(bomb.GetComponent<QW_Bomb>()->isExploded);
  // The bomb starts at 0.6, so a height above 0.8 can only come from the pad's push and not from
  // the drop.
  EXPECT_GT(bomb.transform().position().y, 0.8f) << "thrown up";
  // The pad's animation may still be running or be over by now. Either sign proves that it was
  // started.
  EXPECT_TRUE(pad.GetComponent<QW_Jumper>()->tweenJump->enabled() ||
              pad.GetComponent<QW_Jumper>()->tweenJump->tweenFactor() > 0);
}

// ---- keys and chests -----------------------------------------------------------------------

TEST_F(PiecesTest, TheHeroTakesTheKeyWhichFliesToItsChestAndOpensIt) {
  Floor(0);
  ink::GameObject& chestObject = Piece("Pieces/Mechanisms/Chest", {2, 0.5f});
  ink::GameObject& keyObject = Piece("Pieces/Mechanisms/Key", {0, 0.15f});
  QW_Key* key = keyObject.GetComponent<QW_Key>();
  QW_Chest* chest = chestObject.GetComponent<QW_Chest>();
  QW_Player& hero = Character<QW_Player>({-0.6f, 0.2f}, "Hero");
  // At 3 units per second the hero covers up to 0.9 in the 0.3 s below, enough to reach the key
  // 0.6 away.
  hero.GetComponent<ink::Rigidbody2D>()->SetVelocity({3, 0});
  Seconds(0.3);
  EXPECT_FALSE(key->collider->enabled()) << "taken: no more contacts";
  // The chest is unlocked as soon as the key is taken, while the key still has to fly there. The
  // opening animation comes later.
  EXPECT_TRUE(chest->isUnlocked) << "a key without a chest finds the one in the scene";
  Seconds(1.0);
  EXPECT_NEAR(keyObject.transform().position().x, 2, 0.05f) << "at the chest";
  EXPECT_TRUE(chest->lockAnims[0]->enabled());
  Seconds(1.0);
  EXPECT_FALSE(keyObject.activeSelf());
  EXPECT_FALSE(chestObject.activeSelf());
  // Taking the key and opening the chest must not end the level by themselves.
  EXPECT_TRUE(services->reports.empty());
}

TEST_F(PiecesTest, LavaDestroysAKeyAndLosesTheLevelWaterDoesNot) {
  Floor(0);
  Piece("Pieces/Hazards/Water", {-1.5f, 0});
  Piece("Pieces/Hazards/Lava", {1.5f, 0});
  ink::GameObject& wet = Piece("Pieces/Mechanisms/Key", {-1.5f, 1.2f});
  ink::GameObject& burnt = Piece("Pieces/Mechanisms/Key", {1.5f, 1.2f});
  // The smoke is moved to the level root when the key burns, so it is held before that and
  // outlives the key's deactivation.
  ink::Ref<ink::GameObject> smoke(burnt.GetComponent<QW_Key>()->explosion.get());
  Seconds(1.5);
  EXPECT_TRUE(wet.activeSelf());
  EXPECT_FALSE(burnt.activeSelf());
  ASSERT_TRUE(smoke);
  EXPECT_EQ(smoke->parent(), levelRoot);
  // Exactly one report: the key in the water adds none, and the burnt one must not report twice.
  ASSERT_EQ(services->reports.size(), 1u);
  EXPECT_FALSE(services->reports[0].isWin);
  EXPECT_EQ(services->reports[0].type, QW_GameOver_GameOverType::Lose_KeyDestroyed);
  EXPECT_FLOAT_EQ(services->reports[0].delay, 1.5f);
}

TEST_F(PiecesTest, AKeyWithNoChestStaysFrozenWhereItWasTaken) {
  ink::GameObject& keyObject = Piece("Pieces/Mechanisms/Key", {0, 1});
  ink::LogCapture log;
  // Called directly, since without a hero nothing would touch the key.
  keyObject.GetComponent<QW_Key>()->Take();
  Seconds(3);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "Can't Find Chest On Scene!"));
  EXPECT_TRUE(keyObject.activeSelf());
  // There is no floor here, so three seconds of gravity would have carried an unfrozen key far
  // below 1.
  EXPECT_NEAR(keyObject.transform().position().y, 1, 1e-4);
}

// ---- teleports -----------------------------------------------------------------------------

TEST_F(PiecesTest, AnItemComesOutOfThePartnerStoppedAndIsNotSentStraightBack) {
  ink::GameObject& a = Piece("Pieces/Mechanisms/Teleport", {-2, 0});
  ink::GameObject& b = Piece("Pieces/Mechanisms/Teleport", {2, 0});
  a.GetComponent<QW_Teleport>()->target = b.GetComponent<QW_Teleport>();
  b.GetComponent<QW_Teleport>()->target = a.GetComponent<QW_Teleport>();
  QW_Dog& dog = Character<QW_Dog>({-2, 1.5f});
  ink::Rigidbody2D* body = dog.GetComponent<ink::Rigidbody2D>();
  // Without gravity the dog arrives by its velocity alone, and once stopped at B it stays there,
  // so its position can be checked closely.
  body->gravityScale = 0;
  body->SetVelocity({0, -3});
  auto* item = dog.GetComponent<QW_TeleportingItem>();
  int trips = 0;
  item->onTeleported.AddListener([&] { ++trips; });
  Seconds(0.5);
  // The dog comes out inside B's trigger. Without the guard it would go back and forth and the
  // count would climb.
  EXPECT_EQ(trips, 1) << "B's trigger does not send it back during the guard";
  EXPECT_NEAR(dog.transform().position().x, 2, 1e-3);
  EXPECT_NEAR(body->velocity().y, 0, 1e-3);
  EXPECT_EQ(item->lastTp_from.get(), a.GetComponent<QW_Teleport>());
  // The guard has run out within the half second, and the dog still has not been sent back because
  // it merely rests there.
  EXPECT_LE(item->reverseTeleportTimer(), 0);

  // After the guard the partner sends it back; with the clock frozen the guard stands still.
  EXPECT_TRUE(item->IsCanTeleport(b.GetComponent<QW_Teleport>(), nullptr));
  // A trip made by hand starts the guard again. With the level clock at 0 it never counts down, so
  // B must still refuse after a second.
  item->Teleport(a.GetComponent<QW_Teleport>(), b.GetComponent<QW_Teleport>());
  QW_LevelDeltaTime::deltaTime_st = 0;
  Seconds(1);
  EXPECT_FALSE(item->IsCanTeleport(b.GetComponent<QW_Teleport>(), nullptr));
}

TEST_F(PiecesTest, AnItemWithTwoCollidersMakesOneTripWhenBothTouchAtOnce) {
  ink::GameObject& a = Piece("Pieces/Mechanisms/Teleport", {-2, 0});
  ink::GameObject& b = Piece("Pieces/Mechanisms/Teleport", {2, 0});
  a.GetComponent<QW_Teleport>()->target = b.GetComponent<QW_Teleport>();
  b.GetComponent<QW_Teleport>()->target = a.GetComponent<QW_Teleport>();
  ink::GameObject& crate = engine->CreateObject("Crate", levelRoot);
  crate.transform().SetPosition({-2, 1.5f, 0});
  auto& body = crate.AddComponent<ink::Rigidbody2D>();
  body.gravityScale = 0;
  // The boxes span -0.35 to -0.05 and 0.05 to 0.35 at the same height, so both reach the teleport
  // in the same step. Each contact could ask for a trip, but only one may be made.
  for (float x : {-0.2f, 0.2f}) {
    auto& box = crate.AddComponent<ink::BoxCollider2D>();
    box.size = {0.3f, 0.3f};
    box.offset = {x, 0};
  }
  auto& item = crate.AddComponent<QW_TeleportingItem>();
  int trips = 0;
  item.onTeleported.AddListener([&] { ++trips; });
  Frame();
  body.SetVelocity({0, -3});
  Seconds(0.5);
  EXPECT_EQ(trips, 1);
  // A second trip would have put the crate back at x = -2.
  EXPECT_NEAR(crate.transform().position().x, 2, 1e-3);
}

TEST_F(PiecesTest, ATeleportWithoutAPartnerPairsWithTheOtherOrSaysThereIsNone) {
  ink::GameObject& a = Piece("Pieces/Mechanisms/TeleportViolet", {-2, 0});
  // Teleported by a direct call because an object without a body or collider cannot touch the
  // trigger.
  ink::GameObject& thing = engine->CreateObject("Thing", levelRoot);  // no body
  thing.transform().SetPosition({0, 3, 0});
  auto& item = thing.AddComponent<QW_TeleportingItem>();
  Frame();
  ink::LogCapture log;
  a.GetComponent<QW_Teleport>()->Teleport(&item);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "Can't Find Other Teleport On Level!"));
  // A failed search must leave the item where it was.
  EXPECT_NEAR(thing.transform().position().y, 3, 1e-4) << "no trip";

  ink::GameObject& b = Piece("Pieces/Mechanisms/TeleportViolet", {2, 0});
  // Drops the earlier error, so the check below sees only what the second attempt writes.
  log.Clear();
  a.GetComponent<QW_Teleport>()->Teleport(&item);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Info, "Carefull: target == null"));
  // The partner found is stored in target, so later trips need no new search.
  EXPECT_EQ(a.GetComponent<QW_Teleport>()->target.get(), b.GetComponent<QW_Teleport>());
  EXPECT_NEAR(thing.transform().position().x, 2, 1e-3) << "moved without a body";
}

}  // namespace
}  // namespace inkpaw::test
