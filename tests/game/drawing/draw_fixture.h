#pragma once
// The drawing tests' scene: tests/data/Drawing/Game.json over the game fixture, seen through a
// camera at z = -40 with the game's 12.5 degree field of view. The scene has a main controller in
// its Game state, the level clock, game over, the draw helper with its two timers (start 3 s,
// end 10 s, bound to EndTimer_Start / EndTimer_End), the draw controller (5 units of ink, colour
// presets {red, green, blue} and {white}), a touch surface on layer 9 at z = 0.5, and the pen,
// gray line and UI objects. Strokes sit on layer 10, obstacles on layer 0.
//
// Levels: Drawing/Level (ground at y = -3, a 0.6 x 0.6 wall at (1.5, 0), a "Hint" switched off at
// physics start) and Drawing/LevelWithHero (ground and a bare hero).

#include <string>
#include <vector>

#include "game/drawing/draw_controller.h"
#include "game/drawing/draw_helper.h"
#include "game/drawing/timer.h"
#include "game/flow/game_over.h"
#include "game/flow/main_controller.h"
#include "platform/core/log.h"
#include "platform/physics/composite_collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "platform/render/sprite_renderer.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {

class DrawTest : public GameTest {
 protected:
  void SetUp() override {
    QW_DrawController::ResetInstance();
    GameTest::SetUp();
    camera->transform().SetPosition({0, 0, -40});
    camera->fieldOfView = 12.5f;
    game = &Spawn("Drawing/Game");
    mc = Get<QW_MainController>("MainController");
    helper = Get<QW_DrawHelper>("DrawHelper");
    draw = Get<QW_DrawController>("Draw");
    gameOver = Get<QW_GameOver>("GameOver");
    timerStart = Get<Timer>("DrawHelper/TimerStart");
    timerEnd = Get<Timer>("DrawHelper/TimerEnd");
    ASSERT_TRUE(mc && helper && draw && gameOver && timerStart && timerEnd);
    draw->cam3d = camera;
  }
  void TearDown() override {
    GameTest::TearDown();
    QW_DrawController::ResetInstance();
  }

  template <class T>
  T* Get(const std::string& path) const {
    ink::GameObject* o = game->Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // Builds a level as level loading does and runs its first frame.
  QW_LevelWithDraw* Load(const std::string& path = "Drawing/Level") {
    level = Spawn(path).GetComponent<QW_LevelWithDraw>();
    helper->Init(level);
    Frame();
    return level;
  }

  // The screen point whose finger ray meets the touch surface at world (x, y).
  ink::Vector2 At(ink::Vector2 world) const {
    const ink::Vector3 s = camera->WorldToScreenPoint({world.x, world.y, 0.5f});
    return {s.x, s.y};
  }
  void Press(ink::Vector2 world) {
    Down(At(world));
    Frame();
  }
  void Drag(ink::Vector2 world) {
    Move(At(world));
    Frame();
  }
  void Release() {
    Up(input->mousePosition());
    Frame();
  }
  // A whole stroke: a press at the first point, a move a frame to each next one, a release.
  void Stroke(const std::vector<ink::Vector2>& points) {
    Press(points.front());
    for (size_t i = 1; i < points.size(); ++i) Drag(points[i]);
    Release();
  }
  // A straight stroke from a to b in `steps` moves.
  void Line(ink::Vector2 a, ink::Vector2 b, int steps) {
    std::vector<ink::Vector2> points;
    for (int i = 0; i <= steps; ++i) points.push_back(a + (b - a) * (float(i) / float(steps)));
    Stroke(points);
  }

  // The strokes that still exist.
  std::vector<ink::GameObject*> Curves() const {
    std::vector<ink::GameObject*> out;
    for (const auto& c : draw->curves)
      if (c) out.push_back(c.get());
    return out;
  }
  static ink::CompositeCollider2D* Composite(ink::GameObject* curve) {
    return curve ? curve->GetComponent<ink::CompositeCollider2D>() : nullptr;
  }
  static ink::Rigidbody2D* Body(ink::GameObject* curve) {
    return curve ? curve->GetComponent<ink::Rigidbody2D>() : nullptr;
  }
  static size_t SegmentCount(ink::GameObject* curve) {
    return curve ? curve->GetComponentsInChildren<ink::BoxCollider2D>(true).size() : 0;
  }

  ink::GameObject* game = nullptr;
  QW_MainController* mc = nullptr;
  QW_DrawHelper* helper = nullptr;
  QW_DrawController* draw = nullptr;
  QW_GameOver* gameOver = nullptr;
  Timer* timerStart = nullptr;
  Timer* timerEnd = nullptr;
  QW_LevelWithDraw* level = nullptr;
};

}  // namespace inkpaw::test
