// 2D physics per frame: a container (static box walls) of 300 dynamic boxes of 0.4 units piling
// up under gravity, with two ray casts a frame. Once stepped through the engine (Engine::Step with
// the Physics2D system, the rays cast from a component's Update), once on bare Box2D with the same
// bodies, the same steps and the same rays. Each run is the first 300 frames at 60 fps (one 1/60 s
// step each): the boxes fall, pile and settle. Reported times are per frame; the Ratio benchmark
// runs both in turn and reports engine / bare (the engine's budget is 1.3). The engine's scene also
// holds 50 widgets (labels and sprites under a UI root), laid out every frame by the UI system
// with the input system polling, so the figure is the engine's whole update, not only physics.
//
// The peers' scene (BM_PeersScene_*): the comparison scene other programs are measured on, so the
// ratio reads against theirs. A static container (a floor and two walls, 9 units wide inside),
// 300 boxes of 0.4 units (density 1, friction 0.2, no damping) in 16 columns 0.5 apart dropped
// from rest, gravity 9.81, 1/60 s steps of 8 velocity and 3 position iterations, sleeping allowed,
// nothing drawn, two horizontal first-hit rays a frame at heights 0.3 and 2.3 across the
// container; 600 frames. The engine's side is physics and the ray component alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <span>

#include <box2d/box2d.h>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

namespace ink {
namespace {

constexpr int kBoxes = 300;
constexpr float kBoxSize = 0.4f;
constexpr int kFrames = 300;
constexpr float kFrame = 1.0f / 60;
constexpr float kFriction = 0.4f;  // the engine's default material

struct Wall {
  Vector2 center, size;
};
constexpr Wall kWalls[] = {{{0, -0.5f}, {11, 1}}, {{-5.5f, 6}, {1, 12}}, {{5.5f, 6}, {1, 12}}};

// Box i's starting pose: 20 columns, 15 rows, nudged and turned a little so the pile tumbles.
void StartPose(int i, Vector2& at, float& degrees) {
  const int column = i % 20, row = i / 20;
  const float jitter = std::sin(i * 12.9898f) * 0.05f;
  at = Vector2(-4.5f + 0.225f + column * 0.45f + jitter, 1 + row * 0.5f);
  degrees = std::sin(i * 78.233f) * 10;
}

constexpr Vector2 kRayOrigins[] = {{-2, 20}, {2, 20}};

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// One run of Scene::kFrames frames (the scene's setup not timed); seconds per frame. A scene
// stepped through the engine must have made one physics step a frame, or the comparison is off.
template <class Scene>
double RunFrames() {
  Scene scene;
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < Scene::kFrames; ++f) scene.Frame();
  double perFrame = Seconds(start) / Scene::kFrames;
  if constexpr (requires { scene.steps(); }) {
    if (scene.steps() != Scene::kFrames) std::abort();
  }
  return perFrame;
}

// ---- bare Box2D -----------------------------------------------------------------------------

class ClosestRay final : public b2RayCastCallback {
 public:
  float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float fraction) override {
    this->fraction = fraction;
    return fraction;
  }
  float fraction = 1;
};

struct Segment {
  Vector2 from, to;
};

// A frame of a bare scene: its first-hit rays, then one step. Returns the rays' fractions summed.
float BareFrame(b2World& world, std::span<const Segment> rays) {
  float hits = 0;
  for (const Segment& ray : rays) {
    ClosestRay closest;
    world.RayCast(&closest, b2Vec2(ray.from.x, ray.from.y), b2Vec2(ray.to.x, ray.to.y));
    hits += closest.fraction;
  }
  world.Step(kFrame, 8, 3);
  return hits;
}

// Both scenes of a comparison in turn, so the ratio compares runs made under the same load.
template <class Bare, class Engine>
void BM_Ratio(benchmark::State& state) {
  double bare = 0, engine = 0;
  for (auto _ : state) {
    bare += RunFrames<Bare>();
    engine += RunFrames<Engine>();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_frame_us"] = bare / n * 1e6;
  state.counters["engine_frame_us"] = engine / n * 1e6;
  state.counters["ratio"] = engine / bare;
}

template <class Scene>
void BM_Scene(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(RunFrames<Scene>());
}

// ---- through the engine ---------------------------------------------------------------------

// Casts the frame's two rays, as a game component would.
class RayProbe : public Component {
  INK_COMPONENT(RayProbe, Component)

 public:
  Physics2D* physics = nullptr;
  float hits = 0;
  void Update() override {
    for (const Vector2& origin : kRayOrigins) hits += physics->Raycast(origin, {0, -1}).distance;
  }
};

class EngineScene {
 public:
  static constexpr int kFrames = ink::kFrames;
  EngineScene() : physics_(engine_.AddSystem<Physics2D>(engine_)) {
    engine_.time().SetFixedDeltaTime(kFrame);
    for (const Wall& w : kWalls) {
      GameObject& o = engine_.CreateStaged("Wall");
      o.transform().SetPosition(Vector3(w.center, 0));
      o.AddComponent<BoxCollider2D>().size = w.size;
      o.SetParent(nullptr);
    }
    for (int i = 0; i < kBoxes; ++i) {
      Vector2 at;
      float degrees;
      StartPose(i, at, degrees);
      GameObject& o = engine_.CreateStaged("Box");
      o.transform().SetPosition(Vector3(at, 0));
      o.transform().SetEulerAngles({0, 0, degrees});
      o.AddComponent<Rigidbody2D>();  // mass 1
      o.AddComponent<BoxCollider2D>().size = {kBoxSize, kBoxSize};
      o.SetParent(nullptr);
    }
    engine_.CreateObject("Probe").AddComponent<RayProbe>().physics = &physics_;
    AddWidgets();
  }
  void Frame() { engine_.Step(kFrame); }
  int steps() const { return static_cast<int>(physics_.stepCount()); }

 private:
  void AddWidgets() {
    engine_.AddSystem<Input>();
    engine_.AddSystem<UISystem>(engine_).SetScreenSize({720, 1280});
    GameObject& root = engine_.CreateObject("UI Root");
    root.AddComponent<UIRoot>();
    for (int i = 0; i < 50; ++i) {
      GameObject& o = engine_.CreateObject("Widget", &root);
      o.transform().SetLocalPosition({-300.0f + 120 * (i % 6), 560.0f - 100 * (i / 6), 0});
      if (i % 2) {
        Label& label = o.AddComponent<Label>();
        label.width = 110;
        label.height = 40;
        label.text = "Label " + std::to_string(i);
      } else {
        UISprite& sprite = o.AddComponent<UISprite>();
        sprite.width = sprite.height = 80;
        sprite.shape = "coin";
      }
    }
  }

  Engine engine_;
  Physics2D& physics_;
};

constexpr Segment kBareRays[] = {{kRayOrigins[0], kRayOrigins[0] - Vector2(0, 1e5f)},
                                 {kRayOrigins[1], kRayOrigins[1] - Vector2(0, 1e5f)}};

class BareScene {
 public:
  static constexpr int kFrames = ink::kFrames;
  BareScene() : world_(b2Vec2(0, -9.81f)) {
    for (const Wall& w : kWalls) {
      b2BodyDef def;
      def.position.Set(w.center.x, w.center.y);
      b2PolygonShape box;
      box.SetAsBox(w.size.x / 2, w.size.y / 2);
      b2FixtureDef fixture;
      fixture.shape = &box;
      fixture.friction = kFriction;
      world_.CreateBody(&def)->CreateFixture(&fixture);
    }
    for (int i = 0; i < kBoxes; ++i) {
      Vector2 at;
      float degrees;
      StartPose(i, at, degrees);
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(at.x, at.y);
      def.angle = degrees * kDeg2Rad;
      def.angularDamping = 0.05f;
      b2PolygonShape box;
      box.SetAsBox(kBoxSize / 2, kBoxSize / 2);
      b2FixtureDef fixture;
      fixture.shape = &box;
      fixture.density = 1 / (kBoxSize * kBoxSize);  // mass 1, as in the engine
      fixture.friction = kFriction;
      world_.CreateBody(&def)->CreateFixture(&fixture);
    }
  }
  void Frame() { hits_ += BareFrame(world_, kBareRays); }

 private:
  b2World world_;
  float hits_ = 0;
};

// Manual time is per frame, so the iteration count is fixed (each iteration is a whole run).
BENCHMARK(BM_Scene<BareScene>)
    ->Name("BM_Physics2D_Bare")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scene<EngineScene>)
    ->Name("BM_Physics2D_Engine")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Ratio<BareScene, EngineScene>)
    ->Name("BM_Physics2D_Ratio")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

// ---- the peers' scene ------------------------------------------------------------------------

namespace peers {

constexpr int kBoxes = 300;
constexpr float kBoxSize = 0.4f;
constexpr int kColumns = 16;
constexpr float kSpacing = 0.5f;
constexpr float kFriction = 0.2f;
constexpr int kFrames = 600;
constexpr float kInside = 9;  // the container's width inside
constexpr float kRayHeights[] = {0.3f, 2.3f};
constexpr float kRayFrom = -kInside / 2 + 0.05f;  // just inside the walls
constexpr float kRayLength = kInside - 0.1f;
constexpr Segment kBareRays[] = {
    {{kRayFrom, kRayHeights[0]}, {kRayFrom + kRayLength, kRayHeights[0]}},
    {{kRayFrom, kRayHeights[1]}, {kRayFrom + kRayLength, kRayHeights[1]}}};

constexpr Wall kWalls[] = {{{0, -0.5f}, {kInside + 2, 1}},
                           {{-kInside / 2 - 0.5f, 6}, {1, 12}},
                           {{kInside / 2 + 0.5f, 6}, {1, 12}}};

Vector2 StartOf(int i) {
  const int column = i % kColumns, row = i / kColumns;
  return {(float(column) - (kColumns - 1) / 2.0f) * kSpacing,
          kBoxSize / 2 + 0.05f + float(row) * kSpacing};
}

class RayProbe : public Component {
  INK_COMPONENT(RayProbe, Component)

 public:
  Physics2D* physics = nullptr;
  float hits = 0;
  void Update() override {
    for (float y : kRayHeights)
      hits += physics->Raycast({kRayFrom, y}, {1, 0}, kRayLength).distance;
  }
};

class EngineScene {
 public:
  static constexpr int kFrames = peers::kFrames;
  EngineScene() : physics_(engine_.AddSystem<Physics2D>(engine_)) {
    engine_.time().SetFixedDeltaTime(kFrame);
    for (const Wall& w : kWalls) {
      GameObject& o = engine_.CreateStaged("Wall");
      o.transform().SetPosition(Vector3(w.center, 0));
      BoxCollider2D& box = o.AddComponent<BoxCollider2D>();
      box.size = w.size;
      box.sharedMaterial.friction = kFriction;
      o.SetParent(nullptr);
    }
    for (int i = 0; i < kBoxes; ++i) {
      GameObject& o = engine_.CreateStaged("Box");
      o.transform().SetPosition(Vector3(StartOf(i), 0));
      Rigidbody2D& body = o.AddComponent<Rigidbody2D>();
      body.useAutoMass = true;  // density 1
      body.angularDrag = 0;
      BoxCollider2D& box = o.AddComponent<BoxCollider2D>();
      box.size = {kBoxSize, kBoxSize};
      box.sharedMaterial.friction = kFriction;
      o.SetParent(nullptr);
    }
    engine_.CreateObject("Probe").AddComponent<RayProbe>().physics = &physics_;
  }
  void Frame() { engine_.Step(kFrame); }
  int steps() const { return static_cast<int>(physics_.stepCount()); }

 private:
  Engine engine_;
  Physics2D& physics_;
};

class BareScene {
 public:
  static constexpr int kFrames = peers::kFrames;
  BareScene() : world_(b2Vec2(0, -9.81f)) {
    world_.SetAllowSleeping(true);
    for (const Wall& w : kWalls) {
      b2BodyDef def;
      def.position.Set(w.center.x, w.center.y);
      b2PolygonShape box;
      box.SetAsBox(w.size.x / 2, w.size.y / 2);
      b2FixtureDef fixture;
      fixture.shape = &box;
      fixture.friction = kFriction;
      world_.CreateBody(&def)->CreateFixture(&fixture);
    }
    for (int i = 0; i < kBoxes; ++i) {
      const Vector2 at = StartOf(i);
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(at.x, at.y);
      b2PolygonShape box;
      box.SetAsBox(kBoxSize / 2, kBoxSize / 2);
      b2FixtureDef fixture;
      fixture.shape = &box;
      fixture.density = 1;
      fixture.friction = kFriction;
      world_.CreateBody(&def)->CreateFixture(&fixture);
    }
  }
  void Frame() { hits_ += BareFrame(world_, kBareRays); }

 private:
  b2World world_;
  float hits_ = 0;
};

}  // namespace peers

BENCHMARK(BM_Scene<peers::BareScene>)
    ->Name("BM_PeersScene_Bare")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scene<peers::EngineScene>)
    ->Name("BM_PeersScene_Engine")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Ratio<peers::BareScene, peers::EngineScene>)
    ->Name("BM_PeersScene_Ratio")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

}  // namespace
}  // namespace ink
