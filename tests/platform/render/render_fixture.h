/*
 * Gives a drawing test its whole world and takes it down again afterwards. SetUp builds the
 * display first, then the engine and the render system that draws on it, then the tagged camera. A
 * test adds objects, calls Frame to simulate and draw them, and reads the result with PixelAt,
 * which goes through that same camera. A change shows in the pixels only after another Frame.
 */
#pragma once
// Shared by the drawing tests: an engine with a render system over a small headless display
// (SDL's dummy video driver, no X server), a main camera looking along +z, and pixel reads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/data/engine_data.h"
#include "platform/headless/headless_display.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"

namespace ink::test {

// Compares by the worst channel, alpha included. The default tolerance lets through a difference
// of two 8-bit levels but not three.
inline ::testing::AssertionResult ColorNear(const Color& actual, const Color& expected,
                                            float tolerance = 2.5f / 255) {
  const float d = std::max({std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
                            std::abs(actual.b - expected.b), std::abs(actual.a - expected.a)});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "colour (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
         << ") is not (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
         << expected.a << ")";
}

class RenderTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 300;
  static constexpr Color kBackground{0.9f, 0.9f, 0.8f, 1};

 protected:
  void SetUp() override {
    // SDL reads this when its video starts, so it must be set before the display is created.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    display = HeadlessDisplay::Create(kWidth, kHeight, &error);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a null display.
    ASSERT_TRUE(display) << error;
    engine = std::make_unique<Engine>();
    engine->AddSystem<EngineData>(*engine);
    render = &engine->AddSystem<RenderSystem>(*engine, *display);
    camera = &MakeCamera("Main Camera", {0, 0, -10});
    camera->gameObject().SetTag("MainCamera");
  }
  void TearDown() override {
    engine.reset();  // before the display it draws on
    display.reset();
  }

  Camera& MakeCamera(const std::string& name, const Vector3& at) {
    GameObject& o = engine->CreateObject(name);
    o.transform().SetPosition(at);
    Camera& c = o.AddComponent<Camera>();
    c.backgroundColor = kBackground;
    return c;
  }
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Step(1.0 / 30);
  }
  // A failed read gives magenta with zero alpha, which cannot pass for an opaque colour.
  Color Pixel(int x, int y) const { return display->ReadPixel(x, y).value_or(Color(1, 0, 1, 0)); }
  Color PixelAt(const Vector3& world) const {
    const Vector3 s = camera->WorldToScreenPoint(world);
    return Pixel(int(s.x), int(s.y));
  }

  std::unique_ptr<HeadlessDisplay> display;
  std::unique_ptr<Engine> engine;
  RenderSystem* render = nullptr;
  Camera* camera = nullptr;
};

}  // namespace ink::test
