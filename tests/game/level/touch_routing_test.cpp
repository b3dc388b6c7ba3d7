// Touch routing: the raycaster drives the handler under the finger, one handler at a time, with
// real pointer input through the camera, the main controller's touch flag and the 2D physics.
//
// The board (tests/data/Touch/Board.json): a camera at z = -10 looking along +z, a main
// controller in state Game, the raycaster routing layer 8, and on that layer the handlers A and
// B, a collider without a handler ("Plain") in front of the left half of the handler "Hidden",
// and the handler "Far" 55 units from the camera; "Unrouted" is a handler on layer 0.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/flow/main_controller.h"
#include "game/level/touch_input.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/services/device.h"
#include "platform/ui/ui_system.h"

namespace inkpaw {
namespace {

using Events = std::vector<std::string>;

// World points on the board (z = 0 unless the piece is deeper).
const ink::Vector3 kOnA{-1.5f, 2, 0};
const ink::Vector3 kOnB{0.2f, 2.1f, 0};
const ink::Vector3 kOnPlain{1.5f, 2, 0};
const ink::Vector3 kOnHiddenOnly{2.7f, 2, 1};  // the part of Hidden that Plain does not cover
const ink::Vector3 kOnUnrouted{-1.5f, -2, 0};
const ink::Vector3 kOnFar{1.5f, -2, 45};
const ink::Vector3 kEmpty{0, -4, 0};

std::string Point(const char* what, ink::Vector3 p) {
  char text[64];
  std::snprintf(text, sizeof text, "%s(%.2f,%.2f,%.2f)", what, p.x, p.y, p.z);
  return text;
}

class TouchRoutingTest : public ::testing::Test {
 protected:
  TouchRoutingTest() {
    QW_MainController::ResetInstance();
    engine.AddSystem<ink::EngineData>(engine).SetResources(
        std::make_unique<ink::Resources>(INK_SOURCE_DIR "/tests/data"));
    input = &engine.AddSystem<ink::Input>();
    engine.AddSystem<ink::Device>(engine, "en");
    engine.AddSystem<ink::UISystem>(engine);
    engine.AddSystem<ink::Physics2D>(engine);
    board = ink::Instantiate(engine, "Touch/Board");
    mc = board->Find("Main")->GetComponent<QW_MainController>();
    raycaster = board->Find("Raycaster")->GetComponent<QW_Raycaster>();
    camera = board->Find("Camera")->GetComponent<ink::Camera>();
    for (const char* name : {"A", "B", "Hidden", "Unrouted", "Far"}) Listen(name);
    Frame();  // start-up; the physics world now holds the board
  }
  ~TouchRoutingTest() override { QW_MainController::ResetInstance(); }

  QW_TouchHandler& Handler(const char* name) {
    return *board->Find(name)->GetComponent<QW_TouchHandler>();
  }

  // Writes "<name>.<event>" for each event the handler raises.
  void Listen(const char* name) {
    QW_TouchHandler& h = Handler(name);
    std::string n = name;
    h.OnTouchEv.Subscribe([this, n] { events.push_back(n + ".touch"); });
    h.OnTouchEv2.Subscribe(
        [this, n](ink::Vector3 p) { events.push_back(Point((n + ".touch2").c_str(), p)); });
    h.OnPressedEv.Subscribe(
        [this, n](ink::Vector3 p) { events.push_back(Point((n + ".pressed").c_str(), p)); });
    h.OnUnTouchEv.Subscribe([this, n] { events.push_back(n + ".untouch"); });
  }

  // One frame; the events it raised.
  Events Frame() {
    engine.Step(1.0 / 30);
    return Take();
  }
  Events Take() {
    Events out;
    out.swap(events);
    return out;
  }

  ink::Vector2 Screen(ink::Vector3 world) const {
    ink::Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  void Pointer(ink::PointerAction action, ink::Vector3 world, int finger = 0) {
    input->Queue(ink::PointerEvent{action, finger, Screen(world)});
  }
  // Presses at `world` and runs the frames until the press is routed; that frame's events.
  Events PressAndRoute(ink::Vector3 world) {
    Pointer(ink::PointerAction::Down, world);
    Frame();  // the controller raises its touch flag after this frame's routing
    return Frame();
  }

  ink::Engine engine;
  ink::Input* input = nullptr;
  ink::GameObject* board = nullptr;
  QW_MainController* mc = nullptr;
  QW_Raycaster* raycaster = nullptr;
  ink::Camera* camera = nullptr;
  Events events;
};

// The touch point a handler reports: where the ray meets the collider's plane, with z = 0.
std::string At(const char* what, ink::Vector3 world) {
  return Point(what, {world.x, world.y, 0});
}

TEST_F(TouchRoutingTest, HoldingStillTouchesOnceThenPressesEveryFrameUntilTheFingerLifts) {
  Pointer(ink::PointerAction::Down, kOnA);
  EXPECT_EQ(Frame(), Events{});  // the touch flag is raised at the end of this frame
  EXPECT_EQ(Frame(), (Events{"A.touch", At("A.touch2", kOnA)}));
  EXPECT_TRUE(Handler("A").isTouched);
  EXPECT_EQ(raycaster->lastTouchHandler.get(), &Handler("A"));
  EXPECT_EQ(Frame(), Events{At("A.pressed", kOnA)});
  EXPECT_EQ(Frame(), Events{At("A.pressed", kOnA)});

  Pointer(ink::PointerAction::Up, kOnA);
  EXPECT_EQ(Frame(), Events{At("A.pressed", kOnA)});  // the flag drops after this frame
  EXPECT_EQ(Frame(), Events{"A.untouch"});
  EXPECT_EQ(Frame(), Events{});
  EXPECT_FALSE(Handler("A").isTouched);
  EXPECT_FALSE(raycaster->lastTouchHandler);
}

TEST_F(TouchRoutingTest, LiftingAndTouchingAgainIsANewTouch) {
  PressAndRoute(kOnA);
  Pointer(ink::PointerAction::Up, kOnA);
  Frame();
  EXPECT_EQ(Frame(), Events{"A.untouch"});
  EXPECT_EQ(PressAndRoute(kOnA), (Events{"A.touch", At("A.touch2", kOnA)}));
}

// Sliding from A, in one frame, onto each kind of target: the old handler is always untouched
// before anything else happens, and only the first collider along the ray counts.
struct SlideCase {
  const char* name;
  ink::Vector3 to;
  Events expected;     // on the frame of the slide
  const char* routed;  // the handler routed to afterwards, or nullptr
  float distance = 50;
};

void PrintTo(const SlideCase& c, std::ostream* os) {
  *os << c.name;
}

class TouchSlideTest : public TouchRoutingTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(TouchSlideTest, UntouchesTheOldHandlerFirst) {
  const SlideCase& c = GetParam();
  raycaster->distanceRaycast = c.distance;
  PressAndRoute(kOnA);
  Pointer(ink::PointerAction::Move, c.to);
  EXPECT_EQ(Frame(), c.expected);
  EXPECT_FALSE(Handler("A").isTouched);
  if (c.routed) {
    EXPECT_EQ(raycaster->lastTouchHandler.get(), &Handler(c.routed));
    EXPECT_EQ(Frame(), Events{At((std::string(c.routed) + ".pressed").c_str(), c.to)});
  } else {
    EXPECT_FALSE(raycaster->lastTouchHandler);
    EXPECT_EQ(Frame(), Events{});  // nothing behind is touched later either
  }
}

INSTANTIATE_TEST_SUITE_P(
    TouchRouting, TouchSlideTest,
    ::testing::Values(
        SlideCase{"OtherHandler", kOnB, {"A.untouch", "B.touch", At("B.touch2", kOnB)}, "B"},
        SlideCase{"EmptySpace", kEmpty, {"A.untouch"}, nullptr},
        SlideCase{"ColliderWithoutHandlerHidesTheOneBehind", kOnPlain, {"A.untouch"}, nullptr},
        SlideCase{"UncoveredPartOfTheHiddenOne",
                  kOnHiddenOnly,
                  {"A.untouch", "Hidden.touch", At("Hidden.touch2", kOnHiddenOnly)},
                  "Hidden"},
        SlideCase{"HandlerOnALayerNotRouted", kOnUnrouted, {"A.untouch"}, nullptr},
        SlideCase{"HandlerBeyondTheRay", kOnFar, {"A.untouch"}, nullptr},
        SlideCase{"HandlerWithinALongerRay",
                  kOnFar,
                  {"A.untouch", "Far.touch", At("Far.touch2", kOnFar)},
                  "Far",
                  60}),
    [](const auto& info) { return std::string(info.param.name); });

// A finger that crosses B between two frames, from the gap left of it to the gap right of it:
// only a handler that takes swipes is touched, at the edge where the path entered it, and the
// frame after it is left again.
TEST_F(TouchRoutingTest, ASwipeAcrossAHandlerTouchesItOnlyWhenItTakesSwipes) {
  const ink::Vector3 left{-0.8f, 2.2f, 0}, right{0.8f, 2.2f, 0};
  for (bool takesSwipes : {false, true}) {
    SCOPED_TRACE(takesSwipes);
    Handler("B").isSwipeTarget = takesSwipes;
    EXPECT_EQ(PressAndRoute(left), Events{});
    Pointer(ink::PointerAction::Move, right);
    if (takesSwipes) {
      EXPECT_EQ(Frame(), (Events{"B.touch", At("B.touch2", {-0.5f, 2.2f, 0})}));
      EXPECT_EQ(Frame(), Events{"B.untouch"});
    } else {
      EXPECT_EQ(Frame(), Events{});
    }
    Pointer(ink::PointerAction::Up, right);
    Frame();
    Frame();
    // A new press starts a new path: the jump from where the finger lifted crosses nothing.
    EXPECT_EQ(PressAndRoute(left), Events{});
    Pointer(ink::PointerAction::Up, left);
    Frame();
    EXPECT_EQ(Frame(), Events{});
  }
}

TEST_F(TouchRoutingTest, ASecondFingerUntouchesUntilAFreshPress) {
  PressAndRoute(kOnA);
  Pointer(ink::PointerAction::Down, kEmpty, 1);
  EXPECT_EQ(Frame(), Events{At("A.pressed", kOnA)});  // the flag drops after this frame
  EXPECT_EQ(Frame(), Events{"A.untouch"});
  Pointer(ink::PointerAction::Up, kEmpty, 1);
  EXPECT_EQ(Frame(), Events{});  // the first finger alone, still down, is not a fresh press
  EXPECT_EQ(Frame(), Events{});
  EXPECT_FALSE(Handler("A").isTouched);
}

TEST_F(TouchRoutingTest, LeavingPlayUntouchesOnTheNextFrame) {
  PressAndRoute(kOnA);
  mc->SetState(QW_MainController_State::GameOver);
  EXPECT_EQ(Frame(), Events{"A.untouch"});
  EXPECT_EQ(Frame(), Events{});
  EXPECT_FALSE(raycaster->lastTouchHandler);

  // Back in play with the finger still on A: a new touch.
  mc->SetState(QW_MainController_State::Game);
  EXPECT_EQ(Frame(), (Events{"A.touch", At("A.touch2", kOnA)}));
}

TEST_F(TouchRoutingTest, WithoutAControllerNothingIsRouted) {
  PressAndRoute(kOnA);
  engine.DestroyImmediate(*mc);
  EXPECT_EQ(Frame(), Events{"A.untouch"});
  EXPECT_EQ(Frame(), Events{});
}

TEST_F(TouchRoutingTest, AHandlersOwnUnTouchUnderTheFingerMakesTheNextFrameANewTouch) {
  PressAndRoute(kOnA);
  Handler("A").UnTouch();
  Handler("A").UnTouch();  // a second call does nothing
  EXPECT_EQ(Take(), Events{"A.untouch"});
  EXPECT_EQ(Frame(), (Events{"A.touch", At("A.touch2", kOnA)}));
  EXPECT_EQ(Frame(), Events{At("A.pressed", kOnA)});
}

TEST_F(TouchRoutingTest, ADisabledRaycasterLeavesTheHandlerTouched) {
  PressAndRoute(kOnA);
  raycaster->SetEnabled(false);
  Pointer(ink::PointerAction::Up, kOnA);
  EXPECT_EQ(Frame(), Events{});
  EXPECT_EQ(Frame(), Events{});
  EXPECT_TRUE(Handler("A").isTouched);

  raycaster->SetEnabled(true);
  EXPECT_EQ(Frame(), Events{"A.untouch"});
}

TEST_F(TouchRoutingTest, AHandlerDestroyedWhileTouchedIsDroppedQuietly) {
  PressAndRoute(kOnA);
  engine.DestroyImmediate(*board->Find("A"));
  EXPECT_EQ(Frame(), Events{});
  EXPECT_FALSE(raycaster->lastTouchHandler);
  Pointer(ink::PointerAction::Move, kOnB);
  EXPECT_EQ(Frame(), (Events{"B.touch", At("B.touch2", kOnB)}));
}

TEST_F(TouchRoutingTest, AListenerThatRemovesTheNextHandlerStopsTheRouting) {
  PressAndRoute(kOnA);
  Handler("A").OnUnTouchEv.Subscribe([this] { engine.DestroyImmediate(*board->Find("B")); });
  Pointer(ink::PointerAction::Move, kOnB);
  EXPECT_EQ(Frame(), Events{"A.untouch"});
  EXPECT_FALSE(raycaster->lastTouchHandler);
}

// A scene with a reference left out routes nothing, says so once, and routes again once the
// reference is back.
TEST_F(TouchRoutingTest, AMissingSceneReferenceIsReportedOnce) {
  for (const char* missing : {"mc == null", "cam3D == null"}) {
    SCOPED_TRACE(missing);
    ink::LogCapture log;
    PressAndRoute(kOnA);
    if (std::string(missing) == "mc == null") {
      raycaster->mc.Reset();
    } else {
      raycaster->cam3D.Reset();
    }
    EXPECT_EQ(Frame(), Events{"A.untouch"});
    EXPECT_EQ(Frame(), Events{});
    std::string line =
        std::string("QW_Raycaster \"Raycaster\": ") + missing + "; touches are not routed";
    EXPECT_EQ(log.Count(line), 1);

    raycaster->mc = mc;
    raycaster->cam3D = camera;
    EXPECT_EQ(Frame(), (Events{"A.touch", At("A.touch2", kOnA)}));
    Pointer(ink::PointerAction::Up, kOnA);
    Frame();
    EXPECT_EQ(Frame(), Events{"A.untouch"});
  }
}

}  // namespace
}  // namespace inkpaw
