// Drawing cost of a busy puzzle screen in software: 300 outlined rounded boxes with drop shadows
// and 50 text labels on a 720x1280 headless display, one frame per iteration (engine step and
// present included), with shadows on and off. Allocations per frame are counted once the scene has
// run a few frames (bench/alloc_count.h).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "platform/core/engine.h"
#include "platform/headless/headless_display.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/shape_renderer.h"

namespace ink {
namespace {

class Labels : public Overlay {
 public:
  std::vector<std::string> texts;
  void DrawOverlay(RenderSystem& r, Painter&) override {
    for (size_t i = 0; i < texts.size(); ++i)
      r.DrawText(texts[i], {20.0f + float(i % 5) * 140, 40.0f + float(i / 5) * 120}, 26,
                 Color::FromHex(0x2B2640FF));
  }
};

struct Scene {
  std::unique_ptr<HeadlessDisplay> display;
  std::unique_ptr<Engine> engine;
  RenderSystem* render = nullptr;
  Labels labels;
  std::string error;

  explicit Scene(bool shadows) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    display = HeadlessDisplay::Create(720, 1280, &error);
    if (!display) return;
    engine = std::make_unique<Engine>();
    render = &engine->AddSystem<RenderSystem>(*engine, *display);
    render->SetShadows(shadows);
    GameObject& cam = engine->CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>().backgroundColor = Color::FromHex(0xEAF4F4FF);
    uint32_t seed = 12345;
    auto rnd = [&] {
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 300; ++i) {
      GameObject& o = engine->CreateObject("box");
      o.transform().SetPosition({-3.5f + 7 * rnd(), -5.5f + 11 * rnd(), 0});
      o.transform().SetEulerAngles({0, 0, 360 * rnd()});
      auto& r = o.AddComponent<ShapeRenderer>();
      r.shapes.push_back(Shape::Box({0.4f + 0.8f * rnd(), 0.4f + 0.8f * rnd()}, 0.12f,
                                    Color(0.6f + 0.4f * rnd(), 0.6f + 0.4f * rnd(), 0.8f, 1))
                             .Outline());
    }
    for (int i = 0; i < 50; ++i) labels.texts.push_back("Уровень " + std::to_string(i + 1));
    render->AddOverlay(labels);
    for (int i = 0; i < 5; ++i) {  // warm: textures, buffers
      engine->Step(1.0 / 60);
      display->Present();
    }
  }
  ~Scene() {
    if (render) render->RemoveOverlay(labels);
    engine.reset();  // before the display it draws on
  }
};

void BM_SoftwareFrame(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  if (!scene.display) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  if (!CountingWorks()) {
    state.SkipWithError("allocations are not being counted");
    return;
  }
  long allocations = 0;
  for (auto _ : state) {
    AllocationCount count;
    scene.engine->Step(1.0 / 60);
    scene.display->Present();  // the display may keep batches until the frame is shown
    allocations += count.value();
  }
  const auto& f = scene.render->lastFrame();
  state.counters["triangles"] = f.triangles;
  state.counters["drawCalls"] = f.drawCalls;
  state.counters["allocs/frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_SoftwareFrame)->Arg(1)->Arg(0)->ArgName("shadows")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ink
