// Ropes (the cut, the fade, the swing and its decay, what hangs on them) and the simple movers,
// on the shipped templates.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/characters/animator.h"
#include "game/characters/character.h"
#include "game/characters/look.h"
#include "game/characters/mover.h"
#include "game/level/level.h"
#include "game/level/level_delta_time.h"
#include "game/level/level_services.h"
#include "game/level/touch_input.h"
#include "game/mechanisms/lift.h"
#include "game/mechanisms/rope.h"
#include "game/mechanisms/simple_movers.h"
#include "game/mechanisms/solid_item.h"
#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "platform/render/quad_renderer.h"
#include "platform/render/renderer.h"
#include "tests/game/mechanisms/piece_fixture.h"

namespace inkpaw::test {
namespace {

// Link i is aimed at (i + 0.5) spacings below the pivot, so a tap at 3.5 spacings, y = 2 - 0.56 =
// 1.44, lands on link 3.
constexpr float kLinkSpacing = 0.16f;  // the templates' links
// Ten links of 0.16 make a rope 1.6 long, the length used to place the hero below its end.
constexpr int kLinks = 10;

// Ropes hang under the level root from (0, 2). With no amplitude they hang straight down, so a
// tap's place follows from the link number alone. Links are counted from 0 at the top, and each
// test gives a rope its settings before the first frame starts it.
class RopesTest : public PieceTest {
 protected:
  // A rope of the template `kind` hanging from (0, 2), not swinging until a test says so.
  template <class Rope>
  Rope& MakeRope(const char* kind, float amplitude = 0) {
    ink::GameObject& o = Piece(std::string("Pieces/Mechanisms/") + kind, {0, 2}, levelRoot);
    Rope& rope = *o.GetComponent<Rope>();
    // Replaces the template's own swing, which would carry the links away from the places where
    // the tests tap.
    rope.amplitude = amplitude;
    return rope;
  }
  static ink::Vector3 LinkPosition(const QW_Rope& rope, int i) {
    return rope.ropes[static_cast<size_t>(i)]->transform().position();
  }
  // A cut link moves from the rope to the level root, so its parent tells whether it still hangs.
  static bool IsOnRope(const QW_Rope& rope, int i) {
    return rope.ropes[static_cast<size_t>(i)]->transform().parent() == &rope.transform();
  }
  // The raw angle may come back as 315 for a swing of -45, so comparisons around zero pass it
  // through Signed first.
  static float SwingAngle(const QW_Rope& rope) {
    return ink::QuaternionToEuler(rope.transform().rotation()).z;
  }
};

// Wrapped into (-180, 180].
float Signed(float degrees) {
  while (degrees > 180) degrees -= 360;
  while (degrees <= -180) degrees += 360;
  // For example 315 becomes -45, and -180 becomes 180, as the lower bound is left out.
  return degrees;
}

// ---- the cut ---------------------------------------------------------------------------------

struct CutCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  float atLink;  // where along the rope the tap lands, in links from the top (3.5 is between)
  // The first link to come off, counted from 0 at the top. It and every link down to 9 are cut.
  int cutFrom;
};

class RopeCutTest : public RopesTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(RopeCutTest, CutsOffTheNearestLinkAndEveryLinkBelowIt) {
  const CutCase& c = GetParam();
  QW_Rope& rope = MakeRope<QW_Rope>("Rope");
  Frame();
  // Distances run downwards, so -2 gives y = 2.32, above the pivot, and 30 gives y = -2.8, far
  // below the last link. Both must still pick the nearest link there is.
  const ink::Vector3 at{0, 2 - c.atLink * kLinkSpacing, 0};
  // Taken before the cut, to show at the end that changing the parent keeps the link's place in
  // the world.
  const ink::Vector3 linkBefore = LinkPosition(rope, c.cutFrom);
  rope.Touch(at);

  EXPECT_TRUE(rope.isCuted);
  EXPECT_EQ(rope.nearestCutRope(), c.cutFrom);
  // Switched off within the cut itself, so no further tap can be routed to this rope.
  EXPECT_FALSE(rope.touchHandler->gameObject().activeSelf());
  ASSERT_TRUE(rope.transparentRopeMat());
  EXPECT_EQ(rope.transparentRopeMat()->name, "Aasdasda");
  EXPECT_EQ(rope.renderers().size(), static_cast<size_t>(kLinks));
  for (int i = 0; i < kLinks; ++i) {
    SCOPED_TRACE(i);
    const bool cut = i >= c.cutFrom;
    EXPECT_EQ(IsOnRope(rope, i), !cut);
    const ink::Renderer* r = rope.ropes[static_cast<size_t>(i)]->GetComponent<ink::Renderer>();
    // All cut links share one see-through material, so fading that one fades them together, while
    // the links left on the rope keep their own look.
    EXPECT_EQ(r->material() == rope.transparentRopeMat(), cut);
    // Cut-off links stay in the level, where they were cut.
    if (cut) {
      EXPECT_EQ(rope.ropes[static_cast<size_t>(i)]->transform().parent(), &levelRoot->transform());
    }
  }
  EXPECT_NEAR(glm::distance(LinkPosition(rope, c.cutFrom), linkBefore), 0, 1e-5f);
}

// At 4.0 spacings the tap is half a link from both link 3 and link 4, and the tie goes to the
// upper one. The last two cases are held to the ends of the rope, links 0 and 9.
INSTANTIATE_TEST_SUITE_P(Ropes, RopeCutTest,
                         ::testing::Values(CutCase{"AtTheFourthLink", 3.5f, 3},
                                           CutCase{"ExactlyBetweenTwoLinksCutsTheUpper", 4.0f, 3},
                                           CutCase{"AboveTheRopeCutsTheWholeRope", -2, 0},
                                           CutCase{"BelowTheEndCutsTheLastLink", 30, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopesTest, ATapOnTheRopeCutsItOnceThroughItsTouchHandler) {
  QW_Rope& rope = MakeRope<QW_Rope>("Rope");
  // The templates' wiring: a routed touch target that takes swipes, and the cut's sound.
  EXPECT_EQ(rope.touchHandler->gameObject().layer(), 8);
  EXPECT_TRUE(rope.touchHandler->isSwipeTarget);
  ASSERT_TRUE(rope.soundCut);
  EXPECT_TRUE(rope.soundCut->clip);
  Frame();
  // 6.5 spacings down is y = 0.96, the place of link 6.
  rope.touchHandler->Touch({0, 2 - 6.5f * kLinkSpacing, 0});
  EXPECT_EQ(rope.nearestCutRope(), 6);
  // A second cut changes nothing (the handler is gone too).
  rope.Touch({0, 2 - 1.5f * kLinkSpacing, 0});
  EXPECT_EQ(rope.nearestCutRope(), 6);
  EXPECT_TRUE(IsOnRope(rope, 5));
}

TEST_F(RopesTest, CutOffLinksFadeOnTheLevelClockThenGo) {
  // The amplitude matters here: without a swing, the check that a stopped clock holds the rope
  // still would prove nothing.
  QW_Rope& rope = MakeRope<QW_Rope>("Rope", 30);  // it starts at rest, in the middle
  rope.transperentSpeed = 2;                      // gone in half a second
  Frame();
  rope.Touch({0, 2 - 4.5f * kLinkSpacing, 0});

  // Stopped right after the cut, so the fade must still be at its full value of 1 ten frames
  // later.
  LevelClock(false);  // a frozen clock: neither fading nor swinging
  const float angle = SwingAngle(rope);
  Frame(10);
  EXPECT_FLOAT_EQ(rope.curTransparent(), 1);
  EXPECT_FLOAT_EQ(SwingAngle(rope), angle);

  LevelClock(true);
  Seconds(0.2);
  // At a speed of 2 a second, 0.2 seconds take away 0.4 and leave 0.6. The material's alpha
  // follows, while its colour stays as it was.
  EXPECT_NEAR(rope.curTransparent(), 0.6f, 0.01f);
  EXPECT_NEAR(rope.transparentRopeMat()->color().a, 0.6f, 0.01f);
  EXPECT_FLOAT_EQ(rope.transparentRopeMat()->color().r, 1);
  // Now 0.6 seconds in all, past the half second that the fade takes.
  Seconds(0.4);
  EXPECT_FALSE(rope.isEnableDownTransperent());
  // The tap at 4.5 spacings cut from link 4, so links 0 to 3 remain and 4 to 9 are switched off.
  for (int i = 0; i < kLinks; ++i)
    EXPECT_EQ(rope.ropes[static_cast<size_t>(i)]->activeSelf(), i < 4) << i;
}

// ---- the swing -------------------------------------------------------------------------------

TEST_F(RopesTest, SwingsBetweenItsAmplitudesAtItsSpeedThenDiesDownAfterTheCut) {
  QW_Rope& rope = MakeRope<QW_Rope>("Rope", 45);
  // A straight curve makes the angle follow the phase evenly, from -45 at phase 0 to 45 at phase
  // 1, so the expected angles can be worked out by hand.
  rope.curve = ink::Curve::Linear(0, 0, 1, 1);
  rope.moveSpeed = 1;  // one side to the other in a second
  rope.curPosition = 0;
  Frame();
  // One step is a thirtieth of a second, so the first frame already moves the rope 3 degrees, to
  // -42.
  EXPECT_NEAR(Signed(SwingAngle(rope)), -45 + 90 * kStep, 0.01f);
  Seconds(29 * kStep);  // the phase has reached 1: the full swing to the other side
  EXPECT_NEAR(Signed(SwingAngle(rope)), 45, 0.01f);
  // The direction flips on reaching the end, and half a second later the rope is back in the
  // middle.
  EXPECT_TRUE(rope.isMoveLeft);
  Seconds(0.5);
  EXPECT_NEAR(Signed(SwingAngle(rope)), 0, 0.01f);
  EXPECT_FLOAT_EQ(rope.amplitude, 45);  // uncut, it swings on as far

  rope.Touch({0, 0, 0});
  // After a cut the amplitude shrinks by about 10 degrees a second, so 45 degrees last about 4.5
  // seconds: still above zero at 4.4 and used up by 4.6.
  Seconds(4.4);
  EXPECT_GT(rope.amplitude, 0);
  Seconds(0.2);
  EXPECT_LE(rope.amplitude, 0);
  // The last step may go slightly below zero, by about a third of a degree. The decay has to stop
  // there, or the rope would start to swing out again with the sign reversed.
  EXPECT_GT(rope.amplitude, -0.5f);
  Seconds(1);
  EXPECT_NEAR(Signed(SwingAngle(rope)), 0, 0.5f);
}

// ---- an anvil on the rope --------------------------------------------------------------------

TEST_F(RopesTest, TheAnvilHangsStillBelowThePivotAndFallsFromRestAtTheCut) {
  auto& rope = MakeRope<QW_RopeWithAnvil>("RopeWithAnvil", 20);
  QW_SolidItem* anvil = rope.item.get();
  ASSERT_TRUE(anvil);
  // Moved aside on purpose, so that the first frame has something to correct: the rope must bring
  // it to x = 0 below the pivot.
  anvil->transform().SetLocalPosition({0.3f, -1.8f, 0});
  Frame();
  EXPECT_FLOAT_EQ(anvil->transform().localPosition().x, 0);
  // A static body is left alone by gravity, so the anvil moves only with the rope that carries it.
  EXPECT_EQ(anvil->rb->bodyType, ink::RigidbodyType2D::Static);
  const ink::Vector3 hung = anvil->transform().position();
  Frame(5);
  EXPECT_GT(glm::distance(anvil->transform().position(), hung), 0.01f);  // swings with the rope

  // The cut is at link 5. The anvil must be let go within this call, with a dynamic body and the
  // level root as parent, or it would go on swinging with the rope.
  rope.Touch({0, 2 - 5.5f * kLinkSpacing, 0});
  EXPECT_EQ(anvil->rb->bodyType, ink::RigidbodyType2D::Dynamic);
  EXPECT_EQ(anvil->transform().parent(), &levelRoot->transform());
  const float released = anvil->transform().position().y;
  Frame(15);
  EXPECT_LT(anvil->transform().position().y, released - 0.5f);
  // The swing's sideways speed is not handed on, so the anvil drops straight down from where it
  // was released.
  EXPECT_NEAR(anvil->rb->velocity().x, 0, 0.01f);
}

TEST_F(RopesTest, ARopeWithoutItsAnvilOrCharacterSaysSoAndStillCuts) {
  ink::LogCapture log;
  auto& anvilRope = MakeRope<QW_RopeWithAnvil>("RopeWithAnvil");
  // Destroyed before the first frame, so the rope meets the missing anvil as it starts. The other
  // rope simply has no character placed on it.
  engine->DestroyImmediate(anvilRope.item->gameObject());
  auto& heroRope = MakeRope<QW_RopeWithCharacter>("RopeWithCharacter");
  Frame();
  EXPECT_TRUE(log.Contains("item == null"));
  EXPECT_TRUE(log.Contains("character == null"));
  // The missing load must not stop the cut, so both ropes are tapped after their complaints.
  anvilRope.Touch({0, 1, 0});
  heroRope.Touch({0, 1, 0});
  EXPECT_TRUE(anvilRope.isCuted);
  EXPECT_TRUE(heroRope.isCuted);
}

// ---- a character on the rope -----------------------------------------------------------------

class RopeCharacterTest : public RopesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RopeCharacterTest, HangsUprightThenFallsAndTurnsTheWayTheRopeSwung) {
  const bool swingingLeft = GetParam();
  auto& rope = MakeRope<QW_RopeWithCharacter>("RopeWithCharacter", 30);
  // The hero is only made a child of the rope, and the rope has to find it by itself. It starts
  // 0.4 aside and walking right, so that the centring and the stop below are real changes.
  ink::GameObject& hero = Piece("Characters/Player", {0.4f, 2 - 1.6f - 0.45f}, &rope.gameObject());
  QW_Character& character = *hero.GetComponent<QW_Character>();
  character.mover->state = Characker_MoveState::MoveRight;
  Frame();
  EXPECT_EQ(rope.character.get(), &character);
  EXPECT_FLOAT_EQ(hero.transform().localPosition().x, 0);
  EXPECT_FALSE(character.characterLook->isLookActive);
  EXPECT_EQ(character.mover->state, Characker_MoveState::Stay);
  EXPECT_EQ(character.mover->rb->bodyType, ink::RigidbodyType2D::Static);
  EXPECT_EQ(character.animator->curAnim, QW_Animator_Anim::OnRope);
  Frame(7);
  // Makes sure that the rope has really turned, as the upright check that follows would otherwise
  // pass on a still rope.
  EXPECT_GT(std::abs(Signed(SwingAngle(rope))), 1);
  // The hero is a child of a turning rope, so a world angle of 0 means its own rotation is set
  // against the swing.
  EXPECT_NEAR(Signed(ink::QuaternionToEuler(hero.transform().rotation()).z), 0, 0.01f);

  // The direction is forced just before the cut, so both turns are tested without waiting for the
  // rope to swing the right way.
  rope.isMoveLeft = swingingLeft;
  rope.Touch({0, 2 - 2.5f * kLinkSpacing, 0});
  EXPECT_TRUE(character.characterLook->isLookActive);
  EXPECT_EQ(character.mover->rb->bodyType, ink::RigidbodyType2D::Dynamic);
  EXPECT_EQ(hero.transform().parent(), &levelRoot->transform());
  EXPECT_EQ(character.mover->state,
            swingingLeft ? Characker_MoveState::RotateLeft : Characker_MoveState::RotateRight);
  const float released = hero.transform().position().y;
  // A third of a second of falling, enough to show that the body is free again.
  Frame(10);
  EXPECT_LT(hero.transform().position().y, released - 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Ropes, RopeCharacterTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "SwingingLeft" : "SwingingRight");
});

// The mover's rope rule: a character below a rope does not start in its idle pose.
TEST_F(RopesTest, ACharacterOnARopeStartsWithoutItsIdlePose) {
  for (bool onRope : {false, true}) {
    SCOPED_TRACE(onRope);
    ink::GameObject* parent = levelRoot;
    if (onRope) parent = &Piece("Pieces/Mechanisms/RopeWithCharacter", {0, 2}, levelRoot);
    ink::GameObject& hero = Piece("Characters/Player", {0, 0}, parent);
    QW_Character& character = *hero.GetComponent<QW_Character>();
    character.mover->state = Characker_MoveState::Stay;
    // The rope's own start would put the character into its OnRope pose and hide what the mover
    // does, so it is switched off before the first frame.
    if (onRope) parent->GetComponent<QW_Rope>()->SetEnabled(false);  // only the mover starts
    Frame();
    EXPECT_EQ(character.animator->curAnim,
              onRope ? QW_Animator_Anim::None : QW_Animator_Anim::Idle);
    // Destroying the rope takes the hero below it along, so one call clears the scene in either
    // case.
    engine->DestroyImmediate(onRope ? *parent : hero);
  }
}

// ---- the tutorial hand -----------------------------------------------------------------------

TEST_F(RopesTest, TheHandGoesAtTheFirstCutAndStaysAwayInLaterRuns) {
  // The prefs live on in the engine between the two passes, so the second rope behaves as in a
  // later run of the game.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    QW_Rope& rope = MakeRope<QW_Rope>("Rope");
    ink::GameObject& hint = Piece("Pieces/Hints/Hand", {1, 1}, levelRoot);
    rope.tutorialObj.Reset(&hint);
    rope.tutorialPrefsKey = "QW_Rope_tutorial_Test";
    Frame();
    // Checked before the touch: the first hand is still there after the rope's start, while the
    // second must already be gone because the key is set.
    EXPECT_EQ(engine->Find("Level/Hand") != nullptr, run == 0);
    rope.Touch({0, 1, 0});
    Frame();
    EXPECT_EQ(engine->Find("Level/Hand"), nullptr);
    EXPECT_EQ(ink::PrefsOf(*engine).GetInt("QW_Rope_tutorial_Test", 0), 1);
    engine->DestroyImmediate(rope.gameObject());
  }
}

// ---- simple movers ---------------------------------------------------------------------------

class MoversTest : public RopesTest {
 protected:
  // A mover on an object below a turned and moved parent, with both tweens.
  TZ_SimpleMover& MakeMover() {
    ink::GameObject& parent = engine->CreateObject("Parent", levelRoot);
    parent.transform().SetPosition({1, 1, 0});
    // The turn and the offset make local and world values differ, so a mover that mixed up the two
    // spaces would be caught.
    parent.transform().SetEulerAngles({0, 0, 90});
    ink::GameObject& o = engine->CreateObject("Moved", &parent);
    auto& pos = o.AddComponent<ink::TweenPosition>();
    auto& rot = o.AddComponent<ink::TweenRotation>();
    // Both tweens start switched off, so finding them enabled later shows that the mover started
    // them.
    pos.SetEnabled(false);
    rot.SetEnabled(false);
    auto& mover = o.AddComponent<TZ_SimpleMover>();
    mover.tweenPos.Reset(&pos);
    mover.tweenRot.Reset(&rot);
    return mover;
  }
};

TEST_F(MoversTest, MovesAndTurnsToWorldPosesThroughItsTweensInTheParentsSpace) {
  TZ_SimpleMover& mover = MakeMover();
  ink::GameObject& target = engine->CreateObject("Target", levelRoot);
  target.transform().SetPosition({1, 3, 0});
  target.transform().SetEulerAngles({0, 0, 45});
  mover.MoveAndRotate(target, 0.5f, 0);
  ink::TweenPosition& pos = *mover.tweenPos;
  ink::TweenRotation& rot = *mover.tweenRot;
  EXPECT_NEAR(glm::distance(pos.from, ink::Vector3(0, 0, 0)), 0, 1e-5f);
  // The target is 2 above the parent's origin in the world. Taken back through the parent's turn
  // of 90 degrees, the offset (0, 2) becomes (2, 0).
  EXPECT_NEAR(glm::distance(pos.to, ink::Vector3(2, 0, 0)), 0, 1e-4f);  // the parent is turned
  // 45 - 90 is -45, which is kept as 315.
  EXPECT_NEAR(rot.to.z, 315, 0.01f);  // 45 in a parent turned by 90, in [0, 360)
  // The move waits 1 to 2 ms longer than the turn.
  EXPECT_FLOAT_EQ(rot.delay, 0);
  EXPECT_GE(pos.delay, 0.001f);
  EXPECT_LE(pos.delay, 0.002f);
  EXPECT_TRUE(pos.enabled());
  EXPECT_TRUE(rot.enabled());
  // Half a second of movement plus room for the small extra delay.
  Seconds(0.6);
  EXPECT_NEAR(glm::distance(mover.transform().position(), ink::Vector3(1, 3, 0)), 0, 1e-3f);
  EXPECT_NEAR(Signed(mover.transform().eulerAngles().z), 45, 0.05f);
}

TEST_F(MoversTest, MoveToTargetUsesItsSettingsAndTweenEndRaisesTheEvent) {
  TZ_SimpleMover& mover = MakeMover();
  int ends = 0;
  mover.OnTweenEnd.Subscribe([&] { ++ends; });
  {
    // The capture has a scope of its own and covers only the call without a target, which must log
    // and return without moving on to the tweens' end.
    ink::LogCapture log;
    mover.MoveToTarget();
    EXPECT_TRUE(log.ContainsPart("no moveTarget"));
  }
  ink::GameObject& target = engine->CreateObject("Target", levelRoot);
  target.transform().SetPosition({3, 1, 0});
  mover.moveTarget.Reset(&target);
  mover.moveDuration = 2;
  mover.moveDelay = 0.5f;
  mover.MoveToTarget();
  EXPECT_FLOAT_EQ(mover.tweenPos->duration, 2);
  // The set delay of 0.5 and at least 1 ms on top for the move, while the turn gets exactly 0.5.
  EXPECT_GE(mover.tweenPos->delay, 0.501f);
  EXPECT_FLOAT_EQ(mover.tweenRot->delay, 0.5f);
  mover.TweenEnd();
  // One call, one event. Starting the moves above must not have raised it.
  EXPECT_EQ(ends, 1);
}

TEST_F(MoversTest, AScrollerScrollsTheSharedTextureOnRealTimeOrSwitchesItselfOff) {
  const auto belt = ink::ResourcesOf(*engine).Load<ink::Material>("Materials/ConveyorBelt");
  ASSERT_TRUE(belt);
  std::vector<ink::QuadRenderer*> quads;
  for (int i = 0; i < 2; ++i) {
    auto& q = engine->CreateObject("Belt", levelRoot).AddComponent<ink::QuadRenderer>();
    // Both quads start on the same loaded material, so the later checks can show that each is
    // switched to the scroller's own one.
    q.SetSharedMaterial(belt);
    quads.push_back(&q);
  }
  auto& scroller = engine->CreateObject("Scroller", levelRoot).AddComponent<MaterialMoveOffset>();
  scroller.mat = belt;
  scroller.moveDir = {-1, 0.5f};
  scroller.moveSpeed = 2;
  // No material is set here, and the next scroller names a texture that the belt does not have.
  // Both must switch themselves off instead of failing on every frame.
  auto& none = engine->CreateObject("No Material", levelRoot).AddComponent<MaterialMoveOffset>();
  ink::LogCapture log;
  auto& wrong = engine->CreateObject("No Texture", levelRoot).AddComponent<MaterialMoveOffset>();
  wrong.mat = belt;
  wrong.textureName = "_BumpMap";

  LevelClock(false);  // the level clock does not hold it
  // With the level clock and the engine's time scale both stopped, movement can only come from
  // real time.
  engine->time().SetTimeScale(0);
  Frame(15);
  EXPECT_FALSE(none.enabled());
  EXPECT_FALSE(wrong.enabled());
  EXPECT_TRUE(log.ContainsPart("_BumpMap"));
  ASSERT_TRUE(scroller.material());
  const ink::Vector2 offset = scroller.material()->mainTexture()->offset;
  // 15 steps are half a second: -1 * 2 * 0.5 gives -1 along x, and 0.5 * 2 * 0.5 gives 0.5 along
  // y.
  EXPECT_NEAR(offset.x, -2 * 15 * kStep, 1e-3f);
  EXPECT_NEAR(offset.y, 15 * kStep, 1e-3f);
  for (ink::QuadRenderer* q : quads) EXPECT_EQ(q->material(), scroller.material());
  EXPECT_EQ(belt->mainTexture()->offset, ink::Vector2(0, 0));  // the loaded one stays as it is
  engine->time().SetTimeScale(1);
}

// A platform's surface without a lift carries characters like a lift's.
TEST_F(MoversTest, AMovingPlatformCarriesWhoStandsOnIt) {
  ink::GameObject& platform = Piece("Pieces/Mechanisms/Mover", {0, -1}, levelRoot);
  ink::GameObject& hero = Piece("Characters/Player", {0, -0.85f}, levelRoot);
  // Standing still, the hero cannot walk off, so a change in height comes from the platform.
  hero.GetComponent<QW_Character>()->mover->state = Characker_MoveState::Stay;
  // Time to settle on the surface, where standing makes the hero a child of the moving part.
  Seconds(0.5);
  EXPECT_EQ(hero.transform().parent(), &platform.Find("Platform")->transform());
  // Measured after the landing, so the short drop at the start does not count against the rise.
  const float start = hero.transform().position().y;
  Seconds(1.5);
  EXPECT_GT(hero.transform().position().y, start + 0.3f);
}

}  // namespace
}  // namespace inkpaw::test
