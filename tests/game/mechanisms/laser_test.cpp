// Lasers, mirrors and laser buttons on the shipped piece templates.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/characters/character.h"
#include "game/drawing/draw_helper.h"
#include "game/level/level.h"
#include "game/level/level_delta_time.h"
#include "game/level/level_services.h"
#include "game/level/touch_input.h"
#include "game/mechanisms/bomb.h"
#include "game/mechanisms/laser.h"
#include "game/mechanisms/teleport.h"
#include "platform/data/template.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "platform/render/line_renderer.h"
#include "tests/game/mechanisms/piece_fixture.h"

namespace inkpaw::test {
namespace {

// Places emitters, mirrors, walls, characters, buttons and teleports in an otherwise empty level,
// steps time and checks what the beams did. The helpers build everything under levelRoot, so one
// scene can be searched for lasers or emptied as a whole. Each test lays out its pieces first and
// then calls Frame or Seconds to let them act. Results are read from the emitter's own state:
// linePointsList holds the traced path, lasers the renderers that draw it, and laserForTP the
// emitter that carries the beam on beyond a teleport.
class LaserTest : public PieceTest {
 protected:
  // An emitter at `at` whose beam leaves along `angle` degrees (0: to the right).
  QW_Laser& Laser(ink::Vector2 at, float angle = 0) {
    // The component is dereferenced unchecked, so the template must carry QW_Laser on its root
    // object.
    return *Piece("Pieces/Mechanisms/Laser", at, angle).GetComponent<QW_Laser>();
  }
  // A box collider with no rigid body, so gravity does not move it and falling bodies can come to
  // rest on it.
  ink::GameObject& Block(ink::Vector2 at, ink::Vector2 size, float rotation = 0) {
    ink::GameObject& o = engine->CreateObject("Block", levelRoot);
    o.transform().SetPosition({at, 0});
    o.transform().SetEulerAngles({0, 0, rotation});
    o.AddComponent<ink::BoxCollider2D>().size = size;
    return o;
  }
  // A mirror slab whose surface is turned `rotation` degrees (its up axis is the normal).
  ink::GameObject& MirrorSlab(ink::Vector2 at, float rotation, float length = 1) {
    // The slab is 0.1 thick, so a beam meets it 0.05 before its centre line, measured along the
    // normal. Expected hit points must allow for that.
    ink::GameObject& o = Block(at, {length, 0.1f}, rotation);
    o.AddComponent<QW_MirrorSurface>();
    return o;
  }
  // A character that stays where it is put.
  template <class T>
  T& Character(ink::Vector2 at) {
    // A static body neither falls out of the beam nor gets pushed away, so a test can rely on the
    // height it chose.
    return BareCharacter<T>(at, "Character", ink::RigidbodyType2D::Static);
  }
  // Counts the segments being drawn. Empty slots in the list count as zero, because the null check
  // comes before the enabled check.
  static int EnabledRenderers(const QW_Laser& laser) {
    int n = 0;
    for (const auto& r : laser.lasers) n += r && r->enabled() ? 1 : 0;
    return n;
  }
  int LasersInScene() { return int(levelRoot->GetComponentsInChildren<QW_Laser>(true).size()); }
  // Compares x and y only. Depth is left out because the points of a beam differ in z on purpose.
  static void ExpectNear(ink::Vector3 got, ink::Vector2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.02f) << what;
    EXPECT_NEAR(got.y, want.y, 0.02f) << what;
  }
  // Takes every piece out of the level, for the next case of a table.
  void Clear() {
    // The pointers are copied first because destroying a piece changes the child list, which must
    // not happen while that list is being walked.
    std::vector<ink::GameObject*> pieces;
    for (const auto& child : levelRoot->children()) pieces.push_back(child.get());
    for (ink::GameObject* piece : pieces) engine->DestroyImmediate(*piece);
  }
};

// ---- the beam's path -------------------------------------------------------------------------

TEST_F(LaserTest, TheBeamEndsOnWallsBouncesOffMirrorsAndIsCutAfterTenRayCasts) {
  // With nothing in the way the beam ends 10 units past the nozzle, at 0.33 + 10 = 10.33. In the
  // mirror case the slab's near face crosses y = 0 at 1.5 - 0.05 * sqrt(2), about 1.43. The -45
  // degree turn sends the beam straight down, onto the wall's top at -2 + 0.25 = -1.75. Between
  // facing mirrors, ten casts add ten points to the origin, which makes 11.
  struct Case {
    const char* name;
    float aim;                          // the emitter's turn
    std::vector<ink::Vector3> mirrors;  // centre x, y and turn
    float mirrorLength;
    ink::Vector2 wall;  // a wall's centre; far away: none
    size_t points;
    ink::Vector2 end;
  };
  // The emitter's nozzle is 0.33 along its aim from (0, 0).
  const Case cases[] = {
      {"nothing in the way", 0, {}, 1, {50, 50}, 2, {10.33f, 0}},
      {"one mirror, then a wall", 0, {{1.5f, 0, -45}}, 1, {1.5f, -2}, 3, {1.43f, -1.75f}},
      // Two long parallel mirrors: the beam zigzags between them until its tenth ray cast.
      {"two facing mirrors", 80, {{0, 1, 0}, {0, -1, 0}}, 40, {50, 50}, 11, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const ink::Vector3& m : c.mirrors) MirrorSlab({m.x, m.y}, m.z, c.mirrorLength);
    // A wall at (50, 50) is beyond the beam's reach, so the same line serves the cases that have
    // none.
    Block(c.wall, {4, 0.5f});
    QW_Laser& laser = Laser({0, 0}, c.aim);
    Frame(3);
    // This has to be an assertion that stops the test, since the checks below read the first two
    // points and the last one.
    ASSERT_EQ(laser.linePointsList.size(), c.points);
    const float a = glm::radians(c.aim);
    ExpectNear(laser.linePointsList.front(), {0.33f * std::cos(a), 0.33f * std::sin(a)}, "origin");
    // The zigzag case gives no end point. There only the number of points matters.
    if (c.points < 11) ExpectNear(laser.linePointsList.back(), c.end, "end");
    // One renderer draws each stretch between neighbouring points, so 3 points need 2 renderers.
    EXPECT_EQ(EnabledRenderers(laser), int(c.points) - 1);
    // Each point lies nearer the viewer than the one before.
    EXPECT_NEAR(laser.linePointsList[1].z - laser.linePointsList[0].z, -QW_Laser::kPointLift,
                1e-4f);
    // Without this the mirrors and walls of one case would stand in the beam of the next.
    // References to the pieces, laser included, are dead afterwards.
    Clear();
  }
}

TEST_F(LaserTest, TheBeamKillsTheFirstCharacterAndSetsOffBombsButNotWhatAWallHides) {
  QW_Player& hit = Character<QW_Player>({1.5f, 0});
  // The wall spans x from 2.1 to 2.3, between the two characters, so the beam meets the first one
  // before it and the second one would only be reached through it.
  Block({2.2f, 0}, {0.2f, 1});
  QW_Player& hidden = Character<QW_Player>({3.0f, 0});
  Laser({0, 0});
  ink::GameObject& bomb = Piece("Pieces/Mechanisms/Bomb", {0, -2});
  // A bomb with a dynamic body would start to fall out of its beam at y = -2.
  bomb.GetComponent<ink::Rigidbody2D>()->bodyType = ink::RigidbodyType2D::Static;
  // A second emitter in its own lane, 2 units below the first, so neither beam can affect the
  // other's targets.
  Laser({-1.5f, -2});
  Frame(3);
  EXPECT_TRUE(hit.isDeath);
  EXPECT_FALSE(hidden.isDeath) << "the wall stops the beam once the first one is dead";
  EXPECT_TRUE(bomb.GetComponent<QW_Bomb>()->isExploded);
}

TEST_F(LaserTest, AnEmitterHitByABeamGoesAfterHalfASecondOnceWithItsEffect) {
  QW_Laser& target = Laser({2, 0}, 90);  // its housing lies across the other beam
  // The effect is fetched before the explosion because it is moved out of the emitter, as the
  // parent check at the end shows.
  ink::GameObject* effect = target.explosionObj.get();
  ASSERT_TRUE(effect);
  Laser({0, 0});
  Frame(3);
  EXPECT_TRUE(target.isExploded);
  Seconds(0.3);
  EXPECT_TRUE(target.gameObject().activeSelf()) << "its beam keeps working while it waits";
  // The two waits bracket the half second: about 0.3 s is too early, about 0.6 s is late enough.
  Seconds(0.3);
  EXPECT_FALSE(target.gameObject().activeSelf());
  EXPECT_TRUE(effect->activeInHierarchy());
  // The effect has to hang from the level root by now. As a child of the switched-off emitter it
  // would be inactive as well.
  EXPECT_EQ(effect->parent(), levelRoot);
}

// ---- teleports -------------------------------------------------------------------------------

TEST_F(LaserTest, ABeamGoesOnOutOfThePartnerAndItsSecondaryGoesWhenItStopsMeetingIt) {
  // The beam runs at y = 0, which is 0.45 above this teleport's origin. The partner stands at
  // 1.55, so the same height above its origin is y = 2, where the victim waits.
  ink::GameObject& a = Piece("Pieces/Mechanisms/Teleport", {1.5f, -0.45f});
  ink::GameObject& b = Piece("Pieces/Mechanisms/Teleport", {-1.5f, 1.55f});
  a.GetComponent<QW_Teleport>()->target = b.GetComponent<QW_Teleport>();
  b.GetComponent<QW_Teleport>()->target = a.GetComponent<QW_Teleport>();
  QW_Player& victim = Character<QW_Player>({0.5f, 2});
  QW_Laser& laser = Laser({0, 0});
  Frame(4);
  // Stops the test if no secondary emitter was made, since the next line dereferences it.
  ASSERT_TRUE(laser.laserForTP);
  QW_Laser& secondary = *laser.laserForTP;
  EXPECT_TRUE(secondary.gameObject().activeSelf());
  EXPECT_FALSE(laser.endRay->activeSelf()) << "the end effect hides while the beam goes on";
  ExpectNear(secondary.linePointsList.front(), {-1.65f, 2}, "out of the partner");
  EXPECT_TRUE(victim.isDeath) << "the secondary beam kills what it ends on";

  // With the entry gone the beam no longer meets a teleport. The secondary is switched off and not
  // destroyed, which is why the reference to it can still be read below.
  a.SetActive(false);
  Frame(2);
  EXPECT_FALSE(secondary.gameObject().activeSelf());
  EXPECT_TRUE(laser.endRay->activeSelf());
}

TEST_F(LaserTest, ABeamBetweenFacingTeleportsMakesABoundedChainOfEmitters) {
  // The beam enters A from the left and leaves B to the right, into A again, and so on.
  ink::GameObject& a = Piece("Pieces/Mechanisms/Teleport", {1.5f, -0.45f});
  // Both teleports stand at the same height, so the beam leaves B at y = 0 and runs into A again.
  // Each pass would call for one more emitter.
  ink::GameObject& b = Piece("Pieces/Mechanisms/Teleport", {-1.5f, -0.45f});
  a.GetComponent<QW_Teleport>()->target = b.GetComponent<QW_Teleport>();
  b.GetComponent<QW_Teleport>()->target = a.GetComponent<QW_Teleport>();
  QW_Laser& laser = Laser({0, 0});
  // Each beam out of B comes back through the emitter's place: its housing lets it pass.
  laser.GetComponent<ink::BoxCollider2D>()->SetEnabled(false);
  // Many more frames than the single hop of the previous test gets, so that a chain without a
  // limit would show. The expected count includes the first emitter.
  Frame(60);
  EXPECT_EQ(LasersInScene(), QW_Laser::kMaxTeleportChain);
}

// ---- on and off ------------------------------------------------------------------------------

TEST_F(LaserTest, ALaserButtonTakesAnyBodyButOnlyAHeavyEnoughStroke) {
  struct Case {
    const char* name;
    bool curve;
    float mass;
    bool pressed;
  };
  // The limit itself does not press the button: a mass of 1.0 fails and 1.05 passes. A body that
  // is not a stroke passes even at 0.01, so its mass plays no part.
  const Case cases[] = {
      {"a stroke as heavy as the limit", true, 1.0f, false},
      {"a slightly heavier stroke", true, 1.05f, true},
      {"any other body", false, 0.01f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The floor's top is at -3 + 0.25 = -2.75, exactly where the button is placed.
    Block({0, -3}, {6, 0.5f});
    QW_Laser& laser = Laser({-2, 2});
    ink::GameObject& piece = Piece("Pieces/Mechanisms/LaserButton", {0, -2.75f});
    auto& button = *piece.GetComponent<QW_LaserButton>();
    button.lasers = {ink::Ref<QW_Laser>(&laser)};
    ink::GameObject& body = engine->CreateObject("Body", levelRoot);
    // The tag is the only thing besides mass that tells a stroke from another body in this table.
    if (c.curve) body.SetTag("KD_Curve");
    body.transform().SetPosition({0, -2.2f, 0});
    auto& rb = body.AddComponent<ink::Rigidbody2D>();
    rb.mass = c.mass;
    body.AddComponent<ink::BoxCollider2D>().size = {0.4f, 0.2f};
    Seconds(1);
    EXPECT_EQ(button.isPressed, c.pressed);
    EXPECT_EQ(laser.isLaserActive, !c.pressed);
    EXPECT_EQ(laser.lasers[0]->gameObject().activeInHierarchy(), !c.pressed);
    Clear();
  }
}

TEST_F(LaserTest, AnEnableButtonSwitchesItsLasersOnOnce) {
  QW_Laser& laser = Laser({-2, 2});
  // Set before the first frame, so that the laser is already off when it is checked.
  laser.isDisableOnStart = true;
  ink::GameObject& piece = Piece("Pieces/Mechanisms/LaserButton", {0, 0});
  auto& button = *piece.GetComponent<QW_LaserButton>();
  button.type = QW_LaserButton_Type::Enable;
  Frame(2);
  EXPECT_FALSE(laser.isLaserActive);
  EXPECT_EQ(button.lasers.size(), 1u) << "an empty list takes the lasers of the button's level";
  button.PressButton();
  Frame();
  EXPECT_TRUE(laser.isLaserActive);
  EXPECT_FALSE(button.collider->enabled());
  // Switched off by hand so that a second press would show: if the button still worked, the laser
  // would come on again.
  laser.SetActiveLaser(false);
  button.PressButton();
  EXPECT_FALSE(laser.isLaserActive) << "pressed once, for good";
}

TEST_F(LaserTest, ListedLasersOfADrawingLevelFireOnlyOncePhysicsStart) {
  // SetUp has already opened a plain level. This call points levelRoot and services at new
  // objects, so pieces must be created after it.
  auto& level = OpenLevel<QW_LevelWithDraw>();
  QW_Player& hero = Character<QW_Player>({1.5f, 0});
  QW_Laser& listed = Laser({0, 0});  // neither switches itself off: the level does
  QW_Laser& other = Laser({0, -2});
  // Only the first emitter is listed. The other one is the control that must fire from the start.
  level.lasersEnableOnStartPhysic = {ink::Ref<QW_Laser>(&listed)};
  Frame(5);
  EXPECT_FALSE(listed.isLaserActive);
  EXPECT_TRUE(listed.linePointsList.empty()) << "no beam was traced";
  EXPECT_FALSE(hero.isDeath);
  EXPECT_TRUE(listed.directionVisualLine->activeSelf()) << "its preview shows";
  EXPECT_FALSE(other.directionVisualLine->activeSelf()) << "only listed lasers get one";
  EXPECT_TRUE(other.isLaserActive);

  // Starting physics is the only change between the two halves, so it alone accounts for the beam,
  // the hidden preview and the hero's death.
  level.SetEnablePhysics(true);
  Frame(2);
  EXPECT_TRUE(listed.isLaserActive);
  EXPECT_FALSE(listed.directionVisualLine->activeSelf());
  EXPECT_TRUE(hero.isDeath);
}

// ---- the mirror ------------------------------------------------------------------------------

TEST_F(LaserTest, ADraggedMirrorStopsAtItsEndsAndStaysHeldFromGripToArea) {
  ink::GameObject& piece = Piece("Pieces/Mechanisms/Mirror", {0, 0});
  auto& mirror = *piece.GetComponent<QW_Mirror>();
  Frame();
  QW_TouchHandler& grip = *mirror.touchHandler_slider;
  QW_TouchHandler& area = *mirror.touchHandler_area;
  EXPECT_FALSE(area.gameObject().activeSelf());

  // The grab is 0.1 to the right of the slider's centre. That offset is kept for the whole drag: a
  // finger at 3.1 asks for 3.0, which is cut to 1.0.
  grip.Touch({0.1f, 0, 0});
  EXPECT_TRUE(mirror.isTouched);
  EXPECT_TRUE(area.gameObject().activeSelf());
  EXPECT_NEAR(mirror.slider->transform().position().x, 0, 1e-4f) << "no move on the grab";
  grip.Touch({3.1f, 0.5f, 0});
  EXPECT_NEAR(mirror.slider->transform().localPosition().x, 1.0f, 1e-4f) << "stops at Pos2";
  EXPECT_NEAR(mirror.slider->transform().localPosition().y, 0, 1e-4f) << "stays on its track";
  grip.Touch({-5, 0, 0});
  EXPECT_NEAR(mirror.slider->transform().localPosition().x, -1.0f, 1e-4f) << "stops at Pos1";

  // The finger slides off the grip onto the area: untouched and touched in the same frame.
  grip.UnTouch();
  // The area takes over with the offset of the first grab, so the slider goes to -0.4 - 0.1 =
  // -0.5. A fresh grab would have left it at -1.
  area.Touch({-0.4f, 0, 0});
  Frame();
  EXPECT_TRUE(mirror.isTouched);
  EXPECT_NEAR(mirror.slider->transform().localPosition().x, -0.5f, 1e-4f);
  area.UnTouch();
  // The release shows only after a frame in which no other handler was touched. That delay is what
  // lets the grip hand over to the area.
  Frame();
  EXPECT_FALSE(mirror.isTouched);
  EXPECT_FALSE(area.gameObject().activeSelf());
}

}  // namespace
}  // namespace inkpaw::test
