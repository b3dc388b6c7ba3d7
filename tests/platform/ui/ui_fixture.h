#pragma once
// Shared by the UI tests: an engine with input, drawing and the UI over a small portrait headless
// display (SDL's dummy video driver), a root, builders for widgets, and pointer scripting through
// Input's queue.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/data/engine_data.h"
#include "platform/headless/headless_display.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui.h"

namespace ink::test {

class UITest : public ::testing::Test {
 public:
  // Half the virtual screen: one screen pixel is two virtual pixels.
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 640;
  static constexpr Color kBackground{0.2f, 0.3f, 0.4f, 1};

 protected:
  void SetUp() override { Open(kWidth, kHeight); }
  void TearDown() override {
    engine.reset();  // before the display it draws on
    display.reset();
  }

  void Open(int width, int height) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine.reset();
    std::string error;
    display = HeadlessDisplay::Create(width, height, &error);
    ASSERT_TRUE(display) << error;
    engine = std::make_unique<Engine>();
    engine->AddSystem<EngineData>(*engine);
    input = &engine->AddSystem<Input>();
    render = &engine->AddSystem<RenderSystem>(*engine, *display);
    ui = &engine->AddSystem<UISystem>(*engine);
    GameObject& cam = engine->CreateObject("Main Camera");
    cam.transform().SetPosition({0, 0, -10});
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().backgroundColor = kBackground;
    root = &engine->CreateObject("UI Root").AddComponent<UIRoot>();
  }

  template <class T = Widget>
  T& Make(const std::string& name, GameObject* parent, Vector2 size, Vector2 at = {0, 0}) {
    GameObject& o = engine->CreateObject(name, parent ? parent : &root->gameObject());
    o.transform().SetLocalPosition({at, 0});
    T& w = o.AddComponent<T>();
    w.SetSize(size.x, size.y);
    return w;
  }
  // A flat sprite without outline or shadow, so its pixels are its colour.
  UISprite& Flat(const std::string& name, GameObject* parent, Vector2 size, Vector2 at,
                 const Color& color) {
    UISprite& s = Make<UISprite>(name, parent, size, at);
    s.color = color;
    s.outlineWidth = 0;
    s.shadow = false;
    s.cornerRadius = 0;
    return s;
  }
  Button& MakeButton(const std::string& name, GameObject* parent, Vector2 size, Vector2 at = {}) {
    UISprite& s = Flat(name, parent, size, at, {0.9f, 0.5f, 0.2f, 1});
    return s.gameObject().AddComponent<Button>();
  }

  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Step(1.0 / 30);
  }
  void Down(Vector2 at) { input->Queue({PointerAction::Down, 0, at}); }
  void Move(Vector2 at) { input->Queue({PointerAction::Move, 0, at}); }
  void Up(Vector2 at) { input->Queue({PointerAction::Up, 0, at}); }
  // A press and a release one frame apart.
  void Tap(Vector2 at) {
    Down(at);
    Frame();
    Up(at);
    Frame();
  }
  // Presses at `from`, moves there in `steps` frames, and releases.
  void DragPointer(Vector2 from, Vector2 to, int steps = 6) {
    Down(from);
    Frame();
    for (int i = 1; i <= steps; ++i) {
      Move(from + (to - from) * (float(i) / float(steps)));
      Frame();
    }
    Up(to);
    Frame();
  }

  Color Pixel(int x, int y) const { return display->ReadPixel(x, y).value_or(Color(1, 0, 1, 0)); }
  Color Pixel(Vector2 at) const { return Pixel(int(at.x), int(at.y)); }

  std::unique_ptr<HeadlessDisplay> display;
  std::unique_ptr<Engine> engine;
  Input* input = nullptr;
  RenderSystem* render = nullptr;
  UISystem* ui = nullptr;
  UIRoot* root = nullptr;
};

inline ::testing::AssertionResult Near(const Color& actual, const Color& expected,
                                       float tolerance = 3.0f / 255) {
  const float d = std::max({std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
                            std::abs(actual.b - expected.b)});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "colour (" << actual.r << ", " << actual.g << ", " << actual.b << ") is not ("
         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

}  // namespace ink::test
