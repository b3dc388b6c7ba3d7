// The cost of lasers in a level's frame. A level of the shipped pieces: ground, walls, 40 boxes
// tumbling onto the ground, two mirrors, a teleport pair and a hero, under the game scene's own
// camera, shadow light and background (taken from assets/scenes/Game.json), drawn every frame
// into a 540x960 headless display. "WithLasers" adds three emitters whose beams bounce off the
// mirrors and go through the teleports (their secondary emitters included); "WithoutLasers" is the
// same level without them. Times are per frame of the whole engine step (updates, physics,
// drawing); the Ratio benchmark runs both in turn and reports with / without (the budget is 1.1).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/level/level.h"
#include "game/mechanisms/laser.h"
#include "game/mechanisms/teleport.h"
#include "platform/core/engine.h"
#include "platform/data/engine_data.h"
#include "platform/data/json_util.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"
#include "platform/headless/headless_display.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"

namespace inkpaw {
namespace {

constexpr int kFrames = 120;
constexpr double kFrame = 1.0 / 30;
constexpr int kBoxes = 40;

struct LevelWorld {
  std::unique_ptr<ink::HeadlessDisplay> display;
  std::unique_ptr<ink::Engine> engine;

  explicit LevelWorld(bool withLasers) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    display = ink::HeadlessDisplay::Create(540, 960, &error);
    engine = std::make_unique<ink::Engine>();
    engine->AddSystem<ink::EngineData>(*engine).SetResources(
        std::make_unique<ink::Resources>(INK_SOURCE_DIR "/assets/resources"));
    engine->AddSystem<ink::Physics2D>(*engine);
    engine->AddSystem<ink::RenderSystem>(*engine, *display);
    AddGameSceneLook();

    ink::GameObject& root = engine->CreateObject("Level");
    root.AddComponent<QW_Level>();
    auto place = [&](const char* path, ink::Vector2 at, float turn = 0) -> ink::GameObject& {
      ink::InstantiateOptions options;
      options.position = ink::Vector3(at, 0);
      options.rotation = ink::EulerToQuaternion({0, 0, turn});
      return *ink::Instantiate(*engine, path, &root, options);
    };
    auto block = [&](ink::Vector2 at, ink::Vector2 size) {
      ink::GameObject& o = engine->CreateObject("Block", &root);
      o.transform().SetPosition({at, 0});
      o.AddComponent<ink::BoxCollider2D>().size = size;
    };
    block({0, -3.5f}, {5, 1});
    block({-2.4f, 0}, {0.2f, 8});
    block({2.4f, 0}, {0.2f, 8});
    for (int i = 0; i < kBoxes; ++i) {
      ink::GameObject& o = engine->CreateObject("Box", &root);
      o.transform().SetPosition({-1.8f + 0.45f * float(i % 8), -1.5f + 0.5f * float(i / 8), 0});
      o.AddComponent<ink::Rigidbody2D>();
      o.AddComponent<ink::BoxCollider2D>().size = {0.3f, 0.3f};
    }
    place("Characters/Player", {-1.9f, -2.95f});
    ink::GameObject& mirrorA = place("Pieces/Mechanisms/Mirror", {1.2f, 2.2f}, 90);
    mirrorA.Find("Slider/Surface")->transform().SetEulerAngles({0, 0, -45});
    ink::GameObject& mirrorB = place("Pieces/Mechanisms/Mirror", {1.2f, 0.6f});
    mirrorB.Find("Slider/Surface")->transform().SetEulerAngles({0, 0, 45});
    ink::GameObject& a = place("Pieces/Mechanisms/Teleport", {-1.6f, 0.2f});
    ink::GameObject& b = place("Pieces/Mechanisms/Teleport", {0.2f, 1.2f}, 180);
    a.GetComponent<QW_Teleport>()->target = b.GetComponent<QW_Teleport>();
    b.GetComponent<QW_Teleport>()->target = a.GetComponent<QW_Teleport>();
    if (!withLasers) return;
    // Right onto mirror A, down onto mirror B, left into teleport A, out of B downwards.
    place("Pieces/Mechanisms/Laser", {-2.0f, 2.2f});
    place("Pieces/Mechanisms/Laser", {-2.0f, 2.0f});
    place("Pieces/Mechanisms/Laser", {-2.0f, 1.8f});
  }

  // The game scene's camera (without its fitting component, which needs the game), its shadow
  // light and its background.
  void AddGameSceneLook() {
    ink::Json scene;
    std::string error;
    if (!ink::ReadJsonObjectFile(INK_SOURCE_DIR "/assets/scenes/Game.json", scene, error)) {
      std::fprintf(stderr, "laser_bench: %s\n", error.c_str());
      std::abort();
    }
    ink::Json picked = {{"objects", ink::Json::array()}};
    for (ink::Json node : scene["objects"]) {
      const std::string name = node.value("name", "");
      if (name != "Main Camera" && name != "Shadow Light" && name != "Background") continue;
      ink::Json components = ink::Json::array();
      for (const ink::Json& c : node["components"])
        if (c.value("type", "") != "QW_Camera") components.push_back(c);
      node["components"] = components;
      picked["objects"].push_back(node);
    }
    ink::InstantiateScene(*engine, picked, "Game.json");
  }

  // Points of every beam this frame, so a run shows the beams took their way.
  int BeamPoints() const {
    int points = 0;
    for (const auto& root : engine->roots())
      for (QW_Laser* laser : root->GetComponentsInChildren<QW_Laser>())
        points += int(laser->linePointsList.size());
    return points;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(kFrame);
  }
};

double RunSeconds(bool withLasers, int* beamPoints = nullptr) {
  LevelWorld world(withLasers);
  world.Frames(2);  // first frames: starts, secondary emitters made
  const auto from = std::chrono::steady_clock::now();
  world.Frames(kFrames);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  if (beamPoints) *beamPoints = world.BeamPoints();
  return seconds;
}

void BM_LevelFrame(benchmark::State& state) {
  const bool withLasers = state.range(0) != 0;
  for (auto _ : state) {
    const double s = RunSeconds(withLasers);
    state.SetIterationTime(s / kFrames);
  }
}
BENCHMARK(BM_LevelFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("lasers")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// With / without, from runs in turn (the better of each over the iterations).
void BM_LaserFrameRatio(benchmark::State& state) {
  double best[2] = {1e9, 1e9};
  int points = 0;
  for (auto _ : state) {
    for (int with = 0; with < 2; ++with)
      best[with] = std::min(best[with], RunSeconds(with != 0, with ? &points : nullptr));
  }
  state.counters["beam_points"] = points;
  state.counters["ratio"] = best[1] / best[0];
  state.counters["without_us"] = best[0] / kFrames * 1e6;
  state.counters["with_us"] = best[1] / kFrames * 1e6;
}
BENCHMARK(BM_LaserFrameRatio)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace inkpaw
