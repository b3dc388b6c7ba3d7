// The shipped game as the program runs it headless: the game scene with a level played at once
// and its recorded solution as input, in process.
//
//   BM_LevelFrame/drawn:D/height:H  one frame of Draw level 10 replaying its solution, drawn (D 1)
//                                   or not (D 0, as headless runs do with no screenshot due);
//                                   the replay starts over when it nears its end
//   BM_LevelDraw/height:H           drawing alone, of the same frame again (the replay held at
//                                   frame 200: strokes, the hero, the weight, lava, the UI)
//   BM_LevelAllocations/drawn:D     allocations in 50 steady frames of the replay (205 to 255:
//                                   its lines drawn, the world running, the hero walking; the
//                                   lava has come to rest and its images are made, and the win
//                                   at frame 260 is not yet)
//   BM_StrokeDraw/points:N          drawing the same frame with one stroke of N points more (a
//                                   spiral made through the draw controller) than without; with
//                                   0 points the figure is the bench's own noise
//   BM_LevelBuild/<level>           the build of each shipped level, as its "level built" trace
//                                   record times it (the objects made, woken and enabled)

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "game/drawing/draw_controller.h"
#include "platform/core/engine.h"
#include "platform/data/template.h"
#include "platform/physics/composite_collider2d.h"
#include "platform/render/display.h"
#include "platform/render/render_system.h"
#include "platform/services/paths.h"
#include "shell/resources_loader.h"
#include "src/app.h"
#include "src/verify_levels.h"

namespace inkpaw {
namespace {

namespace fs = std::filesystem;

constexpr double kStep = 1.0 / 30;
constexpr const char* kLevel = "Levels/Draw/Level10";

fs::path Assets() {
  return ink::FindAssetsFolder({}, "/proc/self/exe");
}

// One run of the program, set up as `inkpaw --headless --level ... --input ...` would be, with
// the frames stepped by the benchmark.
class Replay {
 public:
  Replay(const std::string& level, bool withSolution, int height, const fs::path& trace = {}) {
    std::string folder = (fs::temp_directory_path() / "inkpaw-bench-XXXXXX").string();
    if (::mkdtemp(folder.data())) dir_ = folder;
    options_.headless = true;
    options_.assetsDir = Assets();
    options_.dataDir = dir_ / "data";
    options_.level = level;
    options_.now = ink::DateTime::ParseIso("2026-12-23T10:00:00");
    options_.height = height;
    options_.width = height * 9 / 16;
    options_.trace = trace;
    if (withSolution) options_.input = options_.assetsDir / "resources" / (level + kSolutionSuffix);
    app_ = std::make_unique<App>("/proc/self/exe");
    ok_ = !dir_.empty() && app_->Setup(options_) == 0;
    if (ok_) render_ = app_->engine().GetSystem<ink::RenderSystem>();
  }
  ~Replay() {
    app_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  bool ok() const { return ok_ && render_; }
  ink::Engine& engine() { return app_->engine(); }
  ink::RenderSystem& render() { return *render_; }
  int64_t frame() const { return frame_; }

  // One frame as the program's loop makes it; drawn when `drawn`.
  void Frame(bool drawn) {
    app_->engine().Step(kStep);
    if (drawn) render_->DrawPutOffFrame();
    app_->display().Present();
    ++frame_;
  }
  void FramesTo(int64_t frame, bool drawn) {
    while (frame_ < frame) Frame(drawn);
  }
  // The frame made last drawn again; DrawAgain is the same, out of line, for profilers to find.
  __attribute__((noinline)) void DrawAgain() { Draw(); }
  void Draw() {
    render_->SetDrawOnDemand(false);
    render_->Render();
    render_->SetDrawOnDemand(true);
    app_->display().Present();
  }

 private:
  fs::path dir_;
  Options options_;
  std::unique_ptr<App> app_;
  ink::RenderSystem* render_ = nullptr;
  bool ok_ = false;
  int64_t frame_ = 0;
};

// The replay's frames before the win (frame 273) and its window.
constexpr int64_t kLastFrame = 260;

void BM_LevelFrame(benchmark::State& state) {
  const bool drawn = state.range(0) != 0;
  const int height = int(state.range(1));
  auto replay = std::make_unique<Replay>(kLevel, true, height);
  if (!replay->ok()) return state.SkipWithError("the level did not start");
  for (auto _ : state) {
    if (replay->frame() >= kLastFrame) {
      state.PauseTiming();
      replay = std::make_unique<Replay>(kLevel, true, height);
      state.ResumeTiming();
    }
    replay->Frame(drawn);
  }
}
BENCHMARK(BM_LevelFrame)
    ->ArgsProduct({{1, 0}, {960, 1280}})
    ->ArgNames({"drawn", "height"})
    ->Unit(benchmark::kMillisecond);

void BM_LevelDraw(benchmark::State& state) {
  Replay replay(kLevel, true, int(state.range(0)));
  if (!replay.ok()) return state.SkipWithError("the level did not start");
  replay.FramesTo(200, false);
  replay.Draw();  // the textures are read on the first draw
  for (auto _ : state) replay.DrawAgain();
  const auto& f = replay.render().lastFrame();
  state.counters["triangles"] = f.triangles;
  state.counters["drawCalls"] = f.drawCalls;
}
BENCHMARK(BM_LevelDraw)->Arg(960)->Arg(1280)->ArgName("height")->Unit(benchmark::kMillisecond);

void BM_LevelAllocations(benchmark::State& state) {
  if (!ink::CountingWorks()) return state.SkipWithError("allocations are not being counted");
  const bool drawn = state.range(0) != 0;
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Replay replay(kLevel, true, 960);
    if (!replay.ok()) return state.SkipWithError("the level did not start");
    replay.FramesTo(205, drawn);
    state.ResumeTiming();
    ink::AllocationCount count;
    replay.FramesTo(255, drawn);
    allocations += count.value();
  }
  state.counters["allocs/50 frames"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_LevelAllocations)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("drawn")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A stroke of `points` points made through the draw controller, as drawing makes it: a spiral in
// the middle of the play field, points 0.06 apart.
bool AddSpiral(ink::Engine& engine, int points) {
  QW_DrawController* draw = QW_DrawController::Instance();
  if (!draw) return false;
  const ink::Resources::TemplateLookup curve =
      ResourcesLoader::FindTemplate(engine, draw->colliderTemplate);
  if (!curve.tmpl) return false;
  ink::GameObject* root = ink::Instantiate(engine, *curve.tmpl);
  if (!root) return false;
  draw->curCurve = root;
  draw->curColl = root->GetComponent<ink::CompositeCollider2D>();
  draw->curves.emplace_back(root);
  draw->boxColliders.clear();
  draw->curPoints.clear();
  ink::Vector2 last(0, 0);
  float angle = 0;
  for (int i = 0; i < points; ++i) {
    const float radius = 0.2f + 0.004f * float(i);
    const ink::Vector2 p(radius * std::cos(angle), 0.5f + radius * std::sin(angle));
    angle += 0.06f / radius;
    if (i > 0) draw->Add2DCollider(last, p);
    draw->curPoints.push_back(p);
    last = p;
  }
  return true;
}

void BM_StrokeDraw(benchmark::State& state) {
  const int points = int(state.range(0));
  Replay replay(kLevel, false, 960);
  if (!replay.ok()) return state.SkipWithError("the level did not start");
  replay.FramesTo(10, false);
  auto drawTime = [&](int repeats) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) replay.DrawAgain();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           repeats;
  };
  drawTime(5);
  const double without = drawTime(30);
  if (!AddSpiral(replay.engine(), points)) return state.SkipWithError("no draw controller");
  replay.Frame(false);
  drawTime(5);
  double with = 0;
  for (auto _ : state) {
    const double t = drawTime(1);
    with += t;
    state.SetIterationTime(t);
  }
  state.counters["without_ms"] = without * 1e3;
  state.counters["extra_ms"] = (with / double(state.iterations()) - without) * 1e3;
}
BENCHMARK(BM_StrokeDraw)
    ->Arg(0)
    ->Arg(668)
    ->ArgName("points")
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// The build time of one level from its trace.
double BuildMilliseconds(const fs::path& trace) {
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("kind", "") == "level" && j.value("event", "") == "built")
      return j.value("ms", -1.0);
  }
  return -1;
}

void BM_LevelBuild(benchmark::State& state, const std::string& level) {
  const fs::path trace =
      fs::temp_directory_path() / ("inkpaw-bench-build-" + std::to_string(::getpid()) + ".jsonl");
  for (auto _ : state) {
    {
      Replay replay(level, false, 960, trace);
      if (!replay.ok()) return state.SkipWithError("the level did not start");
      replay.FramesTo(3, false);
    }  // the trace is complete once the run is over
    const double ms = BuildMilliseconds(trace);
    if (ms < 0) return state.SkipWithError("no \"level built\" record");
    state.SetIterationTime(ms / 1e3);
  }
  std::error_code ec;
  fs::remove(trace, ec);
}

// One benchmark per shipped level.
[[maybe_unused]] const bool kBuildsRegistered = [] {
  for (const std::string& level : ShippedLevels(Assets() / "resources"))
    benchmark::RegisterBenchmark(("BM_LevelBuild/" + level).c_str(), BM_LevelBuild, level)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace inkpaw
