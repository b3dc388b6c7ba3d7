// A tap through the camera finds the collider under the finger: the camera's screen ray and the
// physics' 3D ray query together, as the game's touch routing uses them.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/headless/headless_display.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"

namespace ink {
namespace {

TEST(CameraTap, FirstColliderMetByTheScreenRay) {
  auto display = HeadlessDisplay::Create(540, 960);
  ASSERT_TRUE(display);
  Engine engine;
  engine.AddSystem<RenderSystem>(engine, *display);
  Physics2D& physics = engine.AddSystem<Physics2D>(engine);

  GameObject& cam = engine.CreateObject("Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -10});
  cam.AddComponent<Camera>();

  // Two boxes under the screen centre at different depths, one to the side.
  auto box = [&](const char* name, Vector3 at) -> GameObject& {
    GameObject& o = engine.CreateObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider2D>().size = {1, 1};
    return o;
  };
  box("Far", {0, 0, 2});
  box("Near", {0, 0, 0});
  box("Side", {3, 0, 0});
  engine.Step(1.0 / 30);

  Camera* main = Camera::Main(engine);
  ASSERT_TRUE(main);
  Ray centre = main->ScreenPointToRay({270, 480});
  EXPECT_NEAR(centre.direction.x, 0, 1e-5);
  EXPECT_NEAR(centre.direction.y, 0, 1e-5);
  EXPECT_NEAR(centre.direction.z, 1, 1e-5);

  RaycastHit2D hit = physics.GetRayIntersection(centre.origin, centre.direction);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject().name(), "Near");

  // The side box, through its own screen point.
  Vector3 side = main->WorldToScreenPoint({3, 0, 0});
  Ray toSide = main->ScreenPointToRay({side.x, side.y});
  hit = physics.GetRayIntersection(toSide.origin, toSide.direction);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject().name(), "Side");

  // Empty sky above.
  Ray up = main->ScreenPointToRay({270, 950});
  EXPECT_FALSE(physics.GetRayIntersection(up.origin, up.direction));
}

}  // namespace
}  // namespace ink
