// The shipped drawing resources (assets/resources/Drawing): the stroke and segment templates, the
// pen, the gray line and the drawing UI load without data errors and draw a solid chalk stroke
// that lands on the ground, wired as the game scene wires them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/drawing/draw_controller.h"
#include "game/drawing/draw_helper.h"
#include "game/drawing/timer.h"
#include "platform/physics/composite_collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "platform/render/ribbon_renderer.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {
namespace {

// Rebuilds by hand the part of the game scene that drawing needs, and puts the shipped pen, gray
// line and UI into it. SetUp opens the assets and aims the camera before BuildScene wires helper,
// controller and main controller to each other. A test then passes a level to helper->Init, feeds
// touches made with At, and runs a frame after each so that the controller sees it.
class DrawAssetsTest : public GameTest {
 protected:
  void SetUp() override {
    // The controller is reached through a static instance that outlives a single test, so it is
    // cleared before the scene is built and again after the base teardown.
    QW_DrawController::ResetInstance();
    Open(AssetsRoot());
    camera->transform().SetPosition({0, 0, -40});
    camera->fieldOfView = 12.5f;
    BuildScene();
  }
  void TearDown() override {
    GameTest::TearDown();
    QW_DrawController::ResetInstance();
  }

  // What the game scene holds for drawing: the touch surface, the pen, the gray line, the
  // drawing UI, the helper with its timers and the draw controller.
  void BuildScene() {
    ink::GameObject& surface = engine->CreateObject("Touch Surface");
    // The layer has to match raycastMaskMouse below, which is the only mask that finds the surface
    // under the finger.
    surface.SetLayer(9);
    surface.transform().SetPosition({0, 0, 0.5f});
    auto& box = surface.AddComponent<ink::BoxCollider2D>();
    box.size = {7, 12};
    // A trigger blocks nothing, so the stroke drawn within this 7 by 12 area can later fall
    // through it.
    box.isTrigger = true;

    mc = &engine->CreateObject("Main Controller").AddComponent<QW_MainController>();
    // Touches draw only in the Game state, so without this line no stroke would begin.
    mc->state = QW_MainController_State::Game;
    helper = &engine->CreateObject("Draw Helper", &mc->gameObject()).AddComponent<QW_DrawHelper>();
    mc->drawHelper = helper;
    helper->mc = mc;
    helper->timer_Start = &engine->CreateObject("Timer Start").AddComponent<Timer>();
    helper->timer_End = &engine->CreateObject("Timer End").AddComponent<Timer>();

    ui = &Spawn("Drawing/DrawUI", &uiRoot->gameObject());
    ink::GameObject& pen = Spawn("Drawing/Pen");
    ink::GameObject& gray = Spawn("Drawing/GrayLine");

    draw = &engine->CreateObject("Draw Controller").AddComponent<QW_DrawController>();
    draw->mc = mc;
    draw->cam3d = camera;
    draw->maxDistance = 6;
    draw->raycastMaskMouse = 1u << 9;
    draw->raycastMask1 = 1u << 0;
    // Layer 10 is where finished strokes are found; the test checks that the drawn curve ends up
    // on it.
    draw->raycastMask2 = 1u << 10;
    draw->colliderTemplate = "Drawing/Curve";
    draw->boxcColliderTemplate = "Drawing/Segment";
    draw->allDrawUI = ui;
    draw->distanceBarUI = ui->Find("Ink Bar");
    draw->distanceBar = ui->Find("Ink Bar/Fill")->GetComponent<ink::UISprite>();
    draw->percentLabel = ui->Find("Ink Bar/Percent")->GetComponent<ink::Label>();
    draw->pen = &pen;
    draw->grayLine = &gray;
    draw->colorsPresets = {
        KD_Colors{{ink::Color::FromHex(0xFFFFFFFF), ink::Color::FromHex(0xF4F1EAFF)}}};
  }

  // Gives the screen position of a world point taken at z 0.5, the depth of the touch surface, so
  // that a finger put there draws at that point.
  ink::Vector2 At(ink::Vector2 world) const {
    const ink::Vector3 s = camera->WorldToScreenPoint({world.x, world.y, 0.5f});
    return {s.x, s.y};
  }

  QW_MainController* mc = nullptr;
  QW_DrawHelper* helper = nullptr;
  QW_DrawController* draw = nullptr;
  ink::GameObject* ui = nullptr;
};

TEST_F(DrawAssetsTest, TheShippedTemplatesDrawASolidChalkStrokeThatLandsOnTheGround) {
  ink::GameObject& levelRoot = engine->CreateObject("Level");
  auto* level = &levelRoot.AddComponent<QW_LevelWithDraw>();
  ink::GameObject& ground = engine->CreateObject("Ground", &levelRoot);
  ground.transform().SetPosition({0, -3, 0});
  // Centred at y -3 and 0.4 high, the ground has its top at -2.8, the height used in the resting
  // check.
  ground.AddComponent<ink::BoxCollider2D>().size = {5, 0.4f};
  helper->Init(level);
  Frame();
  ASSERT_TRUE(draw->isDrawEnabled);
  EXPECT_EQ(draw->percentLabel->text, "100%");

  Down(At({-1.2f, 0}));
  Frame();
  // The moves step 0.2 in x from -1.2 to 1.2 along a sine wave. The last one ends near y -0.098,
  // so the release at y 0 is far enough away to add a thirteenth segment.
  for (int i = 1; i <= 12; ++i) {
    Move(At({-1.2f + 0.2f * i, 0.35f * std::sin(0.5f * i)}));
    Frame();
    // The pen is checked in the middle of the stroke because it is hidden again once the finger
    // lifts.
    if (i == 6) {
      EXPECT_TRUE(draw->pen->activeSelf());
    }
  }
  Up(At({1.2f, 0}));
  Frame();

  ASSERT_EQ(draw->curves.size(), 1u);
  ink::GameObject* curve = draw->curves[0].get();
  ASSERT_TRUE(curve);
  EXPECT_TRUE(curve->CompareTag(QW_DrawController::kCurveTag));
  EXPECT_EQ(curve->layer(), 10);
  EXPECT_FALSE(curve->GetComponent<ink::CompositeCollider2D>()->isTrigger);
  ASSERT_EQ(curve->GetComponentsInChildren<ink::BoxCollider2D>(true).size(), 13u)
      << "twelve moves, and the release where the finger left";
  // One strip draws the whole chalk: its picture holds the dark outline, the body and the grain.
  const auto ribbons = curve->GetComponentsInChildren<ink::RibbonRenderer>(true);
  ASSERT_EQ(ribbons.size(), 1u);
  ASSERT_TRUE(ribbons[0]->sprite);
  EXPECT_EQ(ribbons[0]->pieces().size(), 13u);
  EXPECT_GT(ribbons[0]->width, QW_DrawController::kLineWidth * 2) << "wider than its collider";
  EXPECT_NE(draw->percentLabel->text, "100%");

  helper->StartPhysic();
  Frame(90);
  // Starts above every point of the stroke, so the first segment always replaces it.
  float lowest = 10;
  for (const ink::BoxCollider2D* segment : curve->GetComponentsInChildren<ink::BoxCollider2D>(true))
    lowest = std::min(lowest, segment->transform().position().y);
  // Segment centres are measured, not their lower edges, so the tolerance has to cover half a
  // segment's thickness.
  EXPECT_NEAR(lowest, -2.8f, 0.08f) << "it fell and rests on the ground's top";
  // A body that was only passing this height would still have speed; near zero shows that it has
  // come to rest.
  EXPECT_NEAR(curve->GetComponent<ink::Rigidbody2D>()->velocity().y, 0, 0.05f);
}

}  // namespace
}  // namespace inkpaw::test
