// The draw controller: strokes from the finger's path, the ink budget and its display, the
// obstacle rules and the gray line, welding, colour presets, the pen, and the finger rules.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/ribbon_renderer.h"
#include "tests/game/drawing/draw_fixture.h"

namespace inkpaw::test {
namespace {

using DrawControllerTest = DrawTest;

// A press opens a stroke with one point, and ink is paid per segment. A release with no segment
// therefore discards the stroke and leaves the ink full.
TEST_F(DrawControllerTest, ATapLeavesNoStrokeAndSpendsNoInk) {
  Load();
  Press({0, 0});
  ASSERT_EQ(Curves().size(), 1u) << "a press begins a stroke";
  EXPECT_EQ(draw->curPoints.size(), 1u);
  Release();
  EXPECT_TRUE(Curves().empty());
  EXPECT_TRUE(engine->FindGameObjectsWithTag(QW_DrawController::kCurveTag).empty());
  EXPECT_EQ(draw->curDistance, draw->maxDistance);
  EXPECT_FALSE(timerStart->isTimerActive) << "no segment, no start countdown";
}

TEST_F(DrawControllerTest, APressInsideAnObstacleStartsTheStrokeWhereTheFingerLeavesIt) {
  Load();  // the wall spans x 1.2..1.8, y -0.3..0.3
  Press({1.5f, 0});
  // Still inside the wall, so the press is remembered but there is neither a first point nor a
  // pen.
  Drag({1.6f, 0.1f});
  EXPECT_TRUE(draw->curPoints.empty());
  EXPECT_FALSE(draw->pen->activeSelf());
  Drag({1.5f, 0.5f});
  ASSERT_EQ(draw->curPoints.size(), 1u);
  EXPECT_NEAR(draw->curPoints[0].x, 1.5f, 1e-4);
  EXPECT_NEAR(draw->curPoints[0].y, 0.5f, 1e-4);
  EXPECT_TRUE(draw->pen->activeSelf());
  // The first point has no stretch before it and costs nothing; the 0.5 to the next point is the
  // first ink spent.
  EXPECT_EQ(draw->curDistance, draw->maxDistance);
  Drag({1.0f, 0.5f});
  Release();
  ASSERT_EQ(Curves().size(), 1u);
  EXPECT_EQ(SegmentCount(Curves()[0]), 1u);
  EXPECT_NEAR(draw->curDistance, draw->maxDistance - 0.5f, 1e-4);
}

// Both finger places lie inside the wall, so no first point is ever set and the release has
// nothing to keep.
TEST_F(DrawControllerTest, APressThatNeverLeavesTheObstacleLeavesNoStroke) {
  Load();
  Press({1.5f, 0});
  Drag({1.7f, 0.2f});
  Release();
  EXPECT_TRUE(Curves().empty());
}

// Spacing is measured from the last accepted point, not from the finger's last place. The refused
// moves to 0.03 and 0.049 leave that point at 0, so the move to 0.06 is accepted and pays for the
// full 0.06, not for the 0.011 since the previous move.
TEST_F(DrawControllerTest, MovesUnderMinimumSpacingAddNothingAndUseNoInk) {
  Load();
  Press({0, 0});
  Drag({0.03f, 0});
  Drag({0.049f, 0});
  EXPECT_EQ(draw->curPoints.size(), 1u);
  EXPECT_EQ(draw->boxColliders.size(), 0u);
  EXPECT_EQ(draw->curDistance, draw->maxDistance);
  Drag({0.06f, 0});
  EXPECT_EQ(draw->curPoints.size(), 2u);
  EXPECT_NEAR(draw->curDistance, draw->maxDistance - 0.06f, 1e-5);
}

TEST_F(DrawControllerTest, AReleasedStrokeIsOneSolidBodyUnderTheLevelThatFallsOncePhysicsStart) {
  Load();
  Line({-1, 1}, {1, 1}, 8);
  ASSERT_EQ(Curves().size(), 1u);
  ink::GameObject* curve = Curves()[0];
  ink::CompositeCollider2D* coll = Composite(curve);
  ink::Rigidbody2D* body = Body(curve);
  ASSERT_TRUE(coll && body);
  EXPECT_FALSE(coll->isTrigger);
  EXPECT_EQ(body->bodyType, ink::RigidbodyType2D::Dynamic);
  EXPECT_EQ(coll->members().size(), 8u);
  EXPECT_EQ(curve->parent(), &level->gameObject()) << "destroyed with the level";
  EXPECT_NEAR(curve->transform().position().x, 0, 1e-3) << "the root sits at the centroid";
  EXPECT_NEAR(curve->transform().position().y, 1, 1e-3);
  // Automatic mass: eight boxes of (0.25 + 0.015) x 0.08 at density 1, times 80.
  EXPECT_FALSE(body->useAutoMass);
  // Each box is 0.0212 in area, eight make 0.1696, and times 80 the mass is 13.568. The extra
  // 0.015 on each length makes neighbouring boxes overlap, and the overlap is counted.
  EXPECT_NEAR(body->mass, 8 * 0.265f * 0.08f * 80, 1e-3);
  EXPECT_NEAR(draw->curDistance, draw->maxDistance - 2, 1e-4);

  // The body is already dynamic here, so staying at y 1 shows that it is StartPhysic, not the body
  // type, that lets it fall.
  Frame(10);
  EXPECT_NEAR(curve->transform().position().y, 1, 1e-4) << "no gravity while drawing";
  helper->StartPhysic();
  Frame(15);
  EXPECT_LT(curve->transform().position().y, 0.5f);
}

TEST_F(DrawControllerTest, TheStrokeThatSpendsTheLastInkBecomesSolidAndStartsPhysicsInThatFrame) {
  // Set before Load, so that the level starts with this as its full ink.
  draw->maxDistance = 1;
  Load();
  Press({-2, 1});
  // Three moves of 0.25 spend 0.75 of the 1 unit, so physics must still be off after each of them.
  for (int i = 1; i <= 3; ++i) {
    Drag({-2 + 0.25f * i, 1});
    ASSERT_FALSE(level->isPhysicEnable) << "move " << i;
  }
  // A leftover value that the restart has to overwrite for the check against maxTimeValue to hold.
  timerEnd->curValue = 4;
  Drag({-1, 1});  // the last 0.25 of ink
  EXPECT_LE(draw->curDistance, 0);
  ASSERT_EQ(Curves().size(), 1u);
  EXPECT_FALSE(Composite(Curves()[0])->isTrigger);
  EXPECT_EQ(Body(Curves()[0])->bodyType, ink::RigidbodyType2D::Dynamic);
  EXPECT_FALSE(draw->curCurve);
  EXPECT_TRUE(level->isPhysicEnable);
  EXPECT_FALSE(draw->isDrawEnabled);
  EXPECT_FALSE(draw->distanceBarUI->activeSelf());
  EXPECT_FALSE(game->Find("UI/Bar")->activeSelf());
  EXPECT_TRUE(timerEnd->isTimerActive);
  EXPECT_FLOAT_EQ(timerEnd->curValue, timerEnd->maxTimeValue) << "restarted from full";
  EXPECT_FALSE(timerStart->isTimerActive);
  EXPECT_FALSE(level->gameObject().Find("Hint")->activeSelf());

  // The finger is still down from the spent stroke. Neither dragging on nor a new press may add a
  // curve.
  Drag({0, 1});
  Release();
  Press({0, 2});
  Drag({1, 2});
  EXPECT_EQ(Curves().size(), 1u) << "drawing stays off for the rest of the level";
}

TEST_F(DrawControllerTest, CrossingStrokesWeldIntoOneBodyMadeHeavyOnce) {
  Load();
  Line({-1, 1}, {1, 1}, 8);
  ink::GameObject* first = Curves().at(0);
  const float firstMass = Body(first)->mass;
  ink::LogCapture log;
  // Runs down through y 1 at x 0.1, within the first stroke's span, so the two cross. The older
  // stroke takes over the segments and keeps the body.
  Line({0.1f, 1.5f}, {0.1f, 0.5f}, 4);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Info, "Curve KD"));
  ASSERT_EQ(draw->curves.size(), 2u);
  ink::GameObject* second = draw->curves[1].get();
  ASSERT_TRUE(second) << "the emptied stroke stays until the level is reset";
  EXPECT_EQ(Composite(second), nullptr);
  EXPECT_EQ(second->childCount(), 0u);
  EXPECT_EQ(SegmentCount(first), 12u);
  EXPECT_EQ(Composite(first)->members().size(), 12u) << "one composite holds both strokes";
  for (ink::BoxCollider2D* box : first->GetComponentsInChildren<ink::BoxCollider2D>())
    EXPECT_EQ(box->attachedRigidbody(), Body(first));
  // Twelve segments where there were eight: heavier than the first stroke, by its share of
  // ink, not another 80 times.
  const float welded = Body(first)->mass;
  // All segments are 0.25 long, so twelve against eight give a ratio of 1.5, inside the 1.3 to 1.7
  // allowed. Applying the multiplier again to the already multiplied mass would land far above
  // that.
  EXPECT_GT(welded, firstMass * 1.3f);
  EXPECT_LT(welded, firstMass * 1.7f);
  // Automatic mass is switched on just long enough to read the unmultiplied value, then off again
  // so that the fall below runs with the mass the weld had set.
  Body(first)->useAutoMass = true;
  EXPECT_NEAR(welded, Body(first)->currentMass() * draw->massMultiplier, welded * 1e-4);
  Body(first)->useAutoMass = false;

  // One body: the segments keep their places relative to each other as it falls.
  const ink::Vector3 offset =
      first->child(10)->transform().position() - first->child(0)->transform().position();
  helper->StartPhysic();
  Frame(20);
  const ink::Vector3 fallen =
      first->child(10)->transform().position() - first->child(0)->transform().position();
  // Lengths are compared, not the offsets themselves, because the welded body may turn while it
  // falls.
  EXPECT_NEAR(glm::length(fallen), glm::length(offset), 1e-3);
  EXPECT_LT(first->transform().position().y, 0.5f);
}

// However many strokes are welded in, the body's mass stays the multiplier times its automatic
// mass: finite, and never clamped by the physics.
TEST_F(DrawControllerTest, TwentyWeldsKeepTheMassFinite) {
  Load();
  // Changed after Load, so the ink already handed out is the old amount; ResetDraw refills it to
  // the new maximum.
  draw->maxDistance = 100;
  draw->ResetDraw();
  Line({-2, 1}, {2, 1}, 16);
  ink::GameObject* first = Curves().at(0);
  const float single = Body(first)->mass;
  ink::LogCapture log;
  for (int i = 0; i < 20; ++i) {
    // Runs from -1.9 to 1.71, inside the bar's -2 to 2, so each short stroke crosses the bar and
    // is welded to it.
    const float x = -1.9f + 0.19f * static_cast<float>(i);
    Line({x, 1.2f}, {x, 0.8f}, 2);
  }
  const float mass = Body(first)->mass;
  EXPECT_TRUE(std::isfinite(mass));
  EXPECT_GT(mass, single);
  EXPECT_LT(mass, single * 3);
  Body(first)->useAutoMass = true;
  // Checked after the last weld: a multiplier applied to its own earlier result would have grown
  // with every stroke and could not match a single multiplication here.
  EXPECT_NEAR(mass, Body(first)->currentMass() * draw->massMultiplier, mass * 1e-4);
  EXPECT_FALSE(log.ContainsPart("mass must be"));
}

TEST_F(DrawControllerTest, StrokesThatDoNotCrossStayApart) {
  Load();
  Line({-1, 1}, {1, 1}, 4);
  ink::LogCapture log;
  // Half a unit below the first stroke, far more than the 0.08 thickness, so nothing touches and
  // each stroke keeps its own body.
  Line({-1, 0.5f}, {1, 0.5f}, 4);
  EXPECT_FALSE(log.Contains("Curve KD"));
  ASSERT_EQ(Curves().size(), 2u);
  EXPECT_EQ(SegmentCount(Curves()[0]), 4u);
  EXPECT_EQ(SegmentCount(Curves()[1]), 4u);
  EXPECT_NE(Body(Curves()[1]), nullptr);
}

TEST_F(DrawControllerTest, AnObstacleOnTheWayRefusesThePointAndShowsTheGrayLine) {
  Load();  // the wall spans x 1.2..1.8
  Press({0.5f, 0});
  // Both ends are outside the wall; it is the straight stretch between them that is blocked.
  Drag({2.0f, 0});
  EXPECT_EQ(draw->curPoints.size(), 1u);
  ink::GameObject* gray = draw->grayLine.get();
  ASSERT_TRUE(gray->activeSelf());
  // The gray line spans the refused stretch from x 0.5 to 2: its middle is 1.25 and its length
  // 1.5.
  EXPECT_NEAR(gray->transform().position().x, 1.25f, 1e-4);
  EXPECT_NEAR(gray->transform().localScale().x, 1.5f, 1e-4);
  EXPECT_NEAR(gray->transform().localScale().y, QW_DrawController::kLineWidth, 1e-6);
  EXPECT_EQ(draw->curDistance, draw->maxDistance);
  // The new stretch is tested from the last accepted point, (0.5, 0), and goes straight up past
  // the wall. Measured from the refused place at (2, 0) it would cross the wall and be refused
  // too.
  Drag({0.5f, 0.8f});
  EXPECT_EQ(draw->curPoints.size(), 2u);
  EXPECT_FALSE(gray->activeSelf());
}

// The colour counter runs on across strokes and presets: the very first segment takes colour 1.
// Each segment is one piece of each of the stroke's ribbons, in that colour.
TEST_F(DrawControllerTest, SegmentsTakeThePresetsColoursInTurnAcrossStrokes) {
  const ink::Color red = ink::Color::FromHex(0xFF0000FF), green = ink::Color::FromHex(0x00FF00FF),
                   blue = ink::Color::FromHex(0x0000FFFF), white = ink::Color::FromHex(0xFFFFFFFF);
  // Returns the piece colours of the first ribbon after checking that the other one matches it.
  // EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
  auto colours = [](ink::GameObject* curve) {
    const auto ribbons = curve->GetComponentsInChildren<ink::RibbonRenderer>(true);
    EXPECT_EQ(ribbons.size(), 2u);
    std::vector<ink::Color> seen;
    for (const ink::RibbonRenderer::Piece& piece : ribbons.front()->pieces())
      seen.push_back(piece.color);
    for (const ink::RibbonRenderer* other : ribbons) {
      EXPECT_EQ(other->pieces().size(), seen.size());
      // Both sizes bound the loop, so a ribbon with a different count is reported by the check
      // above and not read past its end.
      for (size_t i = 0; i < other->pieces().size() && i < seen.size(); ++i)
        EXPECT_EQ(other->pieces()[i].color, seen[i]);
    }
    return seen;
  };
  Load();
  Line({-1, 1}, {0.5f, 1}, 4);
  Line({-1, 0}, {-0.5f, 0}, 2);
  draw->SetColor(1);
  Line({-1, -1}, {0.5f, -1}, 3);
  ASSERT_EQ(Curves().size(), 3u);
  // The counter steps before a colour is taken: indices 1, 2, 0, 1 here, then 2, 0 for the next
  // stroke. In the one-colour preset each step wraps back to 0, where the counter also ends.
  EXPECT_EQ(colours(Curves()[0]), (std::vector<ink::Color>{green, blue, red, green}));
  EXPECT_EQ(colours(Curves()[1]), (std::vector<ink::Color>{blue, red}));
  EXPECT_EQ(colours(Curves()[2]), (std::vector<ink::Color>{white, white, white}));
  EXPECT_EQ(draw->currentColorNum, 0);
}

TEST_F(DrawControllerTest, AnUnknownPresetIsReportedAndKeepsTheColours) {
  ink::LogCapture log;
  const std::vector<ink::Color> before = draw->curColors;
  // An index outside the presets must leave curColors untouched, so a stroke can still be drawn
  // with the old ones.
  draw->SetColor(7);
  EXPECT_TRUE(log.ContainsPart("no colour preset 7"));
  EXPECT_EQ(draw->curColors, before);
}

TEST_F(DrawControllerTest, ThePercentageIsTruncatedAndNeverNegative) {
  Load();
  // With a maximum of 1 the ink is itself the fraction shown. 0.999 gives 99, not a rounded 100,
  // and an overspent -0.3 gives 0.
  draw->maxDistance = 1;
  for (auto [ink, percent] : std::vector<std::pair<float, int>>{
           {1, 100}, {0.999f, 99}, {0.5f, 50}, {0.004f, 0}, {0, 0}, {-0.3f, 0}}) {
    draw->curDistance = ink;
    draw->UpdateDistance();
    EXPECT_EQ(draw->GetPercent(), percent) << ink;
    EXPECT_EQ(draw->percentLabel->text, std::to_string(percent) + "%") << ink;
  }
}

TEST_F(DrawControllerTest, TheLastSegmentMayOverspendButTheDisplayStopsAtZero) {
  draw->maxDistance = 0.5f;
  Load();
  EXPECT_EQ(draw->percentLabel->text, "100%");
  Press({0, 0});
  // The segment is accepted whole, not cut to the ink left: 0.5 minus 0.8 leaves -0.3. Reaching
  // zero or less is what starts physics.
  Drag({0.8f, 0});
  EXPECT_NEAR(draw->curDistance, -0.3f, 1e-5);
  EXPECT_EQ(draw->percentLabel->text, "0%");
  EXPECT_EQ(draw->distanceBar->fillAmount(), 0);
  EXPECT_TRUE(level->isPhysicEnable);
}

TEST_F(DrawControllerTest, WithoutInkAPressBeginsNoStroke) {
  Load();
  // The level is loaded and drawing is on, so empty ink alone is what refuses the press.
  draw->curDistance = 0;
  Press({0, 0});
  Drag({0.5f, 0});
  EXPECT_TRUE(draw->curves.empty());
  EXPECT_FALSE(draw->curCurve);
}

TEST_F(DrawControllerTest, ThePenFollowsTheFingerAndRocksWithItsTravel) {
  Load();
  Press({0, 0});
  Drag({0.5f, 0});
  ink::GameObject* pen = draw->pen.get();
  ASSERT_TRUE(pen->activeSelf());
  EXPECT_NEAR(pen->transform().position().x, 0.5f, 1e-4);
  // The lean is a sine of the distance travelled, 15 degrees either way around -30. After 0.5
  // units it is about -22.8, which reads as 337.2 because Euler angles come back as positive
  // values.
  const float lean = std::sin(0.5f) * 15 - 30;
  EXPECT_NEAR(pen->transform().eulerAngles().z, 360 + lean, 1e-2);
  Drag({0.5f, 1.5f});
  // Travel adds up over the stroke: 0.5 along x and 1.5 along y make 2.
  EXPECT_NEAR(draw->tempRotation, 2.0f, 1e-4);
  EXPECT_NEAR(pen->transform().eulerAngles().z, 360 + std::sin(2.0f) * 15 - 30, 1e-2);
  Release();
  EXPECT_FALSE(pen->activeSelf());
}

TEST_F(DrawControllerTest, ASecondFingerEndsTheStroke) {
  Load();
  Press({0, 0});
  Drag({0.5f, 0});
  Down(At({1, 1}), 1);
  Frame();
  EXPECT_FALSE(draw->curCurve);
  ASSERT_EQ(Curves().size(), 1u);
  EXPECT_FALSE(Composite(Curves()[0])->isTrigger);
  // The first finger is still down, but its stroke has ended, so moving it neither extends that
  // stroke nor begins another.
  Drag({0.5f, 1});
  EXPECT_EQ(SegmentCount(Curves()[0]), 1u);
  EXPECT_EQ(Curves().size(), 1u);
}

TEST_F(DrawControllerTest, AFingerRayThatMissesTheTouchSurfaceIsReportedAndEndsTheStroke) {
  Load();
  Press({0, 0});
  Drag({0.5f, 0});
  ink::LogCapture log;
  // An empty mask matches no layer, so the ray finds no surface from here on. The segment drawn
  // before that is kept.
  draw->raycastMaskMouse = 0;
  Drag({1, 0});
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "Need Collider/Trigger"));
  EXPECT_FALSE(draw->curCurve);
  ASSERT_EQ(Curves().size(), 1u);
  EXPECT_EQ(SegmentCount(Curves()[0]), 1u);
}

TEST_F(DrawControllerTest, OutsideTheGameStateTouchesDrawNothing) {
  Load();
  mc->state = QW_MainController_State::GameOver;
  Press({0, 0});
  // Drags are tried as well as the press, because a press that sets no point can otherwise start
  // its stroke on a later move.
  Drag({0.5f, 0});
  Drag({1, 0});
  EXPECT_TRUE(Curves().empty());
  EXPECT_EQ(draw->curDistance, draw->maxDistance);
}

TEST_F(DrawControllerTest, ResetRemovesEveryStrokeAndRefillsTheInk) {
  Load();
  Line({-1, 1}, {1, 1}, 4);
  // Leaves a second stroke open with the finger down, so the reset has to clear both a finished
  // stroke and the current one.
  Press({-1, 0});
  Drag({0, 0});
  draw->ResetDraw();
  Frame();
  EXPECT_TRUE(Curves().empty());
  EXPECT_FALSE(draw->curCurve);
  EXPECT_EQ(draw->curDistance, draw->maxDistance);
  EXPECT_EQ(draw->percentLabel->text, "100%");
  EXPECT_TRUE(engine->FindGameObjectsWithTag(QW_DrawController::kCurveTag).empty());
}

TEST_F(DrawControllerTest, AMissingTemplateIsReportedAndDrawsNothing) {
  Load();
  // Replaced after Load and still reported at the press, so the template is looked up when a
  // stroke begins. The failed press must leave no empty entry in the list.
  draw->colliderTemplate = "Drawing/NoSuchCurve";
  ink::LogCapture log;
  Press({0, 0});
  Drag({0.5f, 0});
  Release();
  EXPECT_TRUE(log.ContainsPart("no template \"Drawing/NoSuchCurve\""));
  EXPECT_TRUE(draw->curves.empty());
  EXPECT_EQ(draw->curDistance, draw->maxDistance);
}

// The finger's last place ends the stroke, also when it moved in the frame it lifted: what the
// player drew is what stays. A lift beyond an obstacle adds nothing across it.
TEST_F(DrawControllerTest, AStrokeEndsWhereTheFingerLifted) {
  Load();
  Press({-1, 1});
  Drag({-0.5f, 1});
  // The move and the lift come before the same frame, so the controller sees both at once and must
  // still use the last place.
  Move(At({0.3f, 1.2f}));
  Up(At({0.3f, 1.2f}));
  Frame();
  ASSERT_EQ(Curves().size(), 1u);
  ASSERT_EQ(draw->curPoints.size(), 3u);
  EXPECT_NEAR(draw->curPoints.back().x, 0.3f, 1e-3);
  EXPECT_NEAR(draw->curPoints.back().y, 1.2f, 1e-3);
  EXPECT_EQ(SegmentCount(Curves()[0]), 2u);
  // The last stretch is 0.8 by 0.2, about 0.825 long, so with the first 0.5 the stroke costs about
  // 1.325.
  EXPECT_NEAR(draw->curDistance, draw->maxDistance - 0.5f - std::hypot(0.8f, 0.2f), 1e-3);

  Press({0.5f, 0});  // the wall spans x 1.2..1.8
  Drag({1, 0});
  // The stretch from x 1 to 2.1 passes through the wall, so the stroke ends at 1. The gray line
  // must not stay behind, as no finger is left to clear it.
  Move(At({2.1f, 0}));
  Up(At({2.1f, 0}));
  Frame();
  EXPECT_NEAR(draw->curPoints.back().x, 1, 1e-3) << "nothing is added through the wall";
  EXPECT_FALSE(draw->grayLine->activeSelf());
}

// Obstacles are what a stroke would hit once solid: a trigger (a home's doorway) neither stops
// the pen nor keeps a stroke from starting inside it.
TEST_F(DrawControllerTest, TriggersAreNoObstacles) {
  Load();
  ink::GameObject& doorway = engine->CreateObject("Doorway", &level->gameObject());
  doorway.transform().SetPosition({0, 1, 0});
  auto& sensor = doorway.AddComponent<ink::BoxCollider2D>();
  sensor.size = {1, 1};
  sensor.isTrigger = true;
  Frame();
  // The sensor spans x -0.5 to 0.5 and y 0.5 to 1.5, so this stroke begins inside it and leaves
  // through its side.
  Line({0, 1}, {1.0f, 1}, 5);
  ASSERT_EQ(Curves().size(), 1u);
  EXPECT_EQ(draw->curPoints.size(), 6u);
  EXPECT_EQ(SegmentCount(Curves()[0]), 5u);
  // Enters the sensor from outside. It runs 0.2 above the first stroke, too far away to be welded
  // to it.
  Line({-1, 1.2f}, {0.2f, 1.2f}, 6);
  EXPECT_EQ(draw->curPoints.size(), 7u);
}

// The angle is that of the direction from b back to a: for (0, 1) to (1, 0) that is (-1, 1), or
// 135 degrees. A box looks the same after half a turn, so pointing backwards still lays it along
// the stretch. Two equal points have no direction and give 0.
TEST(DrawSegmentAngle, TurnsTheBoxAlongTheStretch) {
  struct Case {
    ink::Vector2 a, b;
    float degrees;
  };
  for (const Case& c :
       {Case{{0, 0}, {1, 0}, -180}, Case{{1, 0}, {0, 0}, 0}, Case{{0, 0}, {1, 1}, -135},
        Case{{0, 1}, {1, 0}, 135}, Case{{0, 0}, {0, 1}, -90}, Case{{2, 2}, {2, 2}, 0}})
    EXPECT_NEAR(SegmentAngle(c.a, c.b), c.degrees, 1e-3) << c.a.x << "," << c.a.y;
}

}  // namespace
}  // namespace inkpaw::test
