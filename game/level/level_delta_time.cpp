/*
 * Publishes the level's time scale and frame step each frame, in the component's own fields and in
 * static copies. Update asks the services whether the level waits and writes the values; only a
 * changed scale goes on to gravity and the event. Awake has to come first, as it records the full
 * gravity that is scaled later.
 */
#include "game/level/level_delta_time.h"

#include "game/level/level_services.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/physics/physics2d.h"

namespace inkpaw {

void QW_LevelDeltaTime::ResetStatics() {
  deltaTime_st = 0;
  timeScale_st = 0;
  OnTimeScaleChanged_Static.Clear();
}

void QW_LevelDeltaTime::Awake() {
  if (const ink::Physics2D* physics = engine().GetSystem<ink::Physics2D>())
    basicGravity2D = physics->gravity();
  gravity3D = basicGravity3D;
}

// Leaves oldTimeScale alone, so the zeros last only until the next Update: a level running at 1
// before and after raises no event.
void QW_LevelDeltaTime::SetTimeScale_0() {
  timeScale = 0;
  deltaTime = 0;
  deltaTime_st = 0;
  timeScale_st = 0;
  engine().trace().Write("level_clock", {{"timeScale", 0.0}, {"stopped", true}});
}

// A level runs unless it is a drawing level still waiting for its physics.
bool QW_LevelDeltaTime::LevelRuns() const {
  const QW_LevelServices* services = mc.get();
  return !services || !services->isLevelWaiting();
}

void QW_LevelDeltaTime::Update() {
  const bool runs = LevelRuns();
  const float scale = runs ? 1.0f : 0.0f;
  const float step = runs ? time().deltaTime() : 0.0f;
  timeScale = scale;
  deltaTime = step;
  deltaTime_st = step;
  timeScale_st = scale;
  // The default oldTimeScale of -1 equals neither 0 nor 1, so the first Update applies gravity
  // even for a waiting level.
  if (scale == oldTimeScale) return;
  oldTimeScale = scale;
  engine().trace().Write("level_clock", {{"timeScale", double(scale)}});
  ApplyGravity(scale);
  OnTimeScaleChanged_Static.Invoke();
}

void QW_LevelDeltaTime::ApplyGravity(float scale) {
  if (ink::Physics2D* physics = engine().GetSystem<ink::Physics2D>())
    physics->SetGravity(basicGravity2D * scale);
  gravity3D = basicGravity3D * scale;
}

INK_REFLECT(QW_LevelDeltaTime) {
  type.Field("mc", &QW_LevelDeltaTime::mc)
      .Field("timeScale", &QW_LevelDeltaTime::timeScale)
      .Field("deltaTime", &QW_LevelDeltaTime::deltaTime)
      .Field("basicGravity3D", &QW_LevelDeltaTime::basicGravity3D)
      .Field("basicGravity2D", &QW_LevelDeltaTime::basicGravity2D)
      .Field("oldTimeScale", &QW_LevelDeltaTime::oldTimeScale);
  type.Method("SetTimeScale_0", &QW_LevelDeltaTime::SetTimeScale_0);
}

}  // namespace inkpaw
