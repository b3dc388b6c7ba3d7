// Camera mapping between screen, viewport and world, and which camera is the main one.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/camera.h"
#include "tests/platform/render/render_fixture.h"

namespace ink::test {
namespace {

// Half the height of the view at distance 1, for a vertical field of view of 60 degrees.
constexpr float kTan30 = 0.57735027f;
// Width over height: 200 by 300 pixels give two thirds, so the view is narrower than it is high.
constexpr float kAspect = float(RenderTest::kWidth) / float(RenderTest::kHeight);

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

using CameraTest = RenderTest;

TEST_F(CameraTest, ScreenPointToRayStartsOnTheNearPlaneAndGoesThroughThePoint) {
  camera->transform().SetPosition({0, 0, 0});
  struct Case {
    const char* what;
    bool orthographic;
    Vector3 euler;
    Vector2 screen;
    Vector3 origin;
    Vector3 direction;
  };
  const float n = camera->nearClipPlane;
  // The view's bottom-left edge at depth 1, made a unit vector. Its z is then below 1, which is
  // why the expected origin scales it by n / corner.z: that puts the start on the near plane and
  // not at distance n from the camera.
  const Vector3 corner = glm::normalize(Vector3(-kTan30 * kAspect, -kTan30, 1));
  // A turn of 90 degrees about y takes the forward axis from +z to +x. With an orthographic size
  // of 5 the corner is 5 down and 3.33 to the left, and the ray stays parallel to the view.
  const Case cases[] = {
      {"centre", false, {0, 0, 0}, {100, 150}, {0, 0, n}, {0, 0, 1}},
      {"bottom-left corner", false, {0, 0, 0}, {0, 0}, corner * (n / corner.z), corner},
      {"top-right corner",
       false,
       {0, 0, 0},
       {200, 300},
       {kTan30 * kAspect * n, kTan30 * n, n},
       glm::normalize(Vector3(kTan30 * kAspect, kTan30, 1))},
      {"turned to +x", false, {0, 90, 0}, {100, 150}, {n, 0, 0}, {1, 0, 0}},
      {"orthographic corner", true, {0, 0, 0}, {0, 0}, {-5 * kAspect, -5, n}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera->orthographic = c.orthographic;
    camera->orthographicSize = 5;
    camera->transform().SetEulerAngles(c.euler);
    const Ray ray = camera->ScreenPointToRay(c.screen);
    ExpectNear(ray.origin, c.origin);
    ExpectNear(ray.direction, c.direction);
  }
}

TEST_F(CameraTest, WorldToScreenPointAndBackAgree) {
  struct Case {
    const char* what;
    bool orthographic;
    Vector3 position;
    Vector3 euler;
  };
  const Case cases[] = {
      {"perspective", false, {0, 0, -10}, {0, 0, 0}},
      {"perspective, moved and turned", false, {3, -2, -7}, {15, 30, 10}},
      {"orthographic", true, {1, 2, -10}, {0, 0, 20}},
  };
  const Vector3 points[] = {{0, 0, 0}, {1.5f, -2, 0}, {-3, 4, 2.5f}, {0.25f, 0.5f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera->orthographic = c.orthographic;
    camera->transform().SetPosition(c.position);
    camera->transform().SetEulerAngles(c.euler);
    for (const Vector3& p : points) {
      const Vector3 screen = camera->WorldToScreenPoint(p);
      // The way back works because the screen point carries its depth in z. Without that a pixel
      // would stand for a whole ray.
      ExpectNear(camera->ScreenToWorldPoint(screen), p);
      const Vector3 viewport = camera->WorldToViewportPoint(p);
      // Viewport points are screen points divided by the screen's size, with the depth left as it
      // is.
      ExpectNear(viewport, {screen.x / kWidth, screen.y / kHeight, screen.z});
      ExpectNear(camera->ViewportToWorldPoint(viewport), p);
    }
  }
}

TEST_F(CameraTest, ScreenPointsArePixelsFromTheBottomLeftWithDepthAsZ) {
  // 10 in front of the camera the view is 2 * 10 * tan(30 degrees) high.
  const float halfHeight = 10 * kTan30;
  ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {100, 150, 10});
  ExpectNear(camera->WorldToScreenPoint({-halfHeight * kAspect, halfHeight, 0}), {0, 300, 10});
  // At depth 20 the view is twice as large as at depth 10, so the bottom-right pixel corner lies
  // at about (7.70, -11.55). The camera stands at z -10, which makes the world z 10.
  ExpectNear(camera->ScreenToWorldPoint({200, 0, 20}),
             {2 * halfHeight * kAspect, -2 * halfHeight, 10});
  camera->orthographic = true;
  camera->orthographicSize = 3;
  // Without perspective the depth does not move the point: y 3 is the top edge at a size of 3, and
  // only z shows the distance of 14.
  ExpectNear(camera->WorldToScreenPoint({0, 3, 4}), {100, 300, 14});
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCameraWithTheLowestDepth) {
  EXPECT_EQ(Camera::Main(*engine), camera);
  Camera& other = MakeCamera("Second", {0, 0, -5});
  EXPECT_EQ(Camera::Main(*engine), camera) << "untagged";
  other.gameObject().SetTag("MainCamera");
  // With both cameras tagged, the depth decides, so the later one takes over by going lower.
  other.depth = -1;
  EXPECT_EQ(Camera::Main(*engine), &other);
  other.SetEnabled(false);
  EXPECT_EQ(Camera::Main(*engine), camera);
  // The second camera is still disabled, so switching off the first one's object leaves no
  // candidate.
  camera->gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(*engine), nullptr);
}

TEST(CameraWithoutDisplayTest, FindsTheMainCameraAndAssumesAPortraitScreen) {
  Engine engine;
  GameObject& o = engine.CreateObject("Main Camera");
  o.SetTag("MainCamera");
  Camera& c = o.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(engine), &c);
  // This engine was given no display to ask, so the camera falls back on the default size. The
  // centre checks below show that the mapping uses that size too.
  EXPECT_EQ(c.pixelSize(), Camera::kDefaultScreen);
  const Vector3 centre = c.WorldToScreenPoint({0, 0, 5});
  EXPECT_NEAR(centre.x, Camera::kDefaultScreen.width / 2.0f, 1e-3f);
  EXPECT_NEAR(centre.y, Camera::kDefaultScreen.height / 2.0f, 1e-3f);
}

}  // namespace
}  // namespace ink::test
